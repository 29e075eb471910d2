"""The labgrid driver of the Vistrel box: :class:`VistrelDriver`.

Import this module (in an environment file: ``imports: [vistrel.labgrid]``) to register the
driver with labgrid's target factory. It binds to the box's port, a ``RawSerialPort``, a
``USBSerialPort`` or a ``NetworkSerialPort`` (``rfc2217://`` or, for protocol ``raw``,
``socket://`` through a proxy where labgrid uses one), and offers the methods of
:class:`vistrel.Device`::

    targets:
      bench:
        resources:
          NetworkSerialPort: {host: rack7, port: 3001, protocol: raw}
        drivers:
          VistrelDriver: {timeout: 2.0}
    imports:
      - vistrel.labgrid
"""

from __future__ import annotations

from typing import Dict, List, Mapping, Optional, Union

import attr
from labgrid.driver.common import Driver
from labgrid.factory import target_factory
from labgrid.resource import NetworkSerialPort
from labgrid.step import step
from labgrid.util.proxy import proxymanager

from ._device import Device, Slots
from ._records import Profile, SystemInformation
from ._signals import SignalValue


@target_factory.reg_driver
@attr.s(eq=False)
class VistrelDriver(Driver):
    """The Vistrel box on the bound port, through :class:`vistrel.Device`.

    ``timeout``: the reply time-out in seconds (default 2).
    """

    bindings = {"port": {"RawSerialPort", "USBSerialPort", "NetworkSerialPort"}}

    timeout = attr.ib(default=2.0, validator=attr.validators.instance_of((int, float)))

    def __attrs_post_init__(self) -> None:
        super().__attrs_post_init__()
        self._device: Optional[Device] = None

    @property
    def url(self) -> str:
        """The port as :class:`vistrel.Device` takes it: the device path, or the server's URL."""
        if isinstance(self.port, NetworkSerialPort):
            host, port = proxymanager.get_host_and_port(self.port)
            if ":" in host and not host.startswith("["):
                host = f"[{host}]"
            scheme = "socket" if self.port.protocol == "raw" else "rfc2217"
            return f"{scheme}://{host}:{port}"
        return self.port.port

    def on_activate(self) -> None:
        self._device = Device(self.url, float(self.timeout))

    def on_deactivate(self) -> None:
        self._device = None

    @property
    def device(self) -> Device:
        """The :class:`vistrel.Device` of the active driver."""
        if self._device is None:
            raise RuntimeError(f"{self} is not active")
        return self._device

    @Driver.check_active
    @step()
    def system_information(self) -> SystemInformation:
        return self.device.system_information()

    @Driver.check_active
    @step()
    def profiles(self) -> List[Profile]:
        return self.device.profiles()

    @Driver.check_active
    @step(args=["slots"])
    def download(self, slots: Slots) -> Dict[int, bytes]:
        return self.device.download(slots)

    @Driver.check_active
    @step(args=["verify"])
    def upload(self, profiles: Mapping[int, bytes], verify: bool = False) -> None:
        self.device.upload(profiles, verify)

    @Driver.check_active
    @step(args=["slots"])
    def reset(self, slots: Union[Slots, str]) -> None:
        self.device.reset(slots)

    @Driver.check_active
    @step()
    def signals(self) -> Dict[str, SignalValue]:
        return self.device.signals()

    @Driver.check_active
    @step()
    def set_signals(self, **values: SignalValue) -> None:
        self.device.set_signals(**values)

    @Driver.check_active
    @step(args=["name"])
    def preset(self, name: str) -> None:
        self.device.preset(name)
