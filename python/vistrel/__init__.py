"""The Vistrel display interface box from Python.

The box's system information, its eight EDID user profiles and its six dimming signals, on
the same engine as the ``vistrel`` and ``vistrel-dimming`` programs::

    import vistrel

    box = vistrel.Device("/dev/ttyACM0", timeout=2.0)
    print(box.system_information().firmware)
    box.upload({3: open("panel.bin", "rb").read()}, verify=True)
    box.set_signals(DI_KL_58xd=200, DI_Display_Nachtdesign=True)

Also here: :func:`list_ports`, the exceptions (:class:`Error` and its kinds), a pytest plugin
(``--vistrel-port``, the ``vistrel_device`` and ``vistrel_sim`` fixtures), the simulator
(:mod:`vistrel.sim`) and a labgrid driver (:mod:`vistrel.labgrid`).
"""

from importlib import metadata

from ._device import Device, list_ports
from ._errors import Error, PortError, RefusalError, ReplyTimeoutError, VerifyError
from ._records import Profile, SystemInformation
from ._signals import LUX_BANDS, PRESETS, SIGNALS, SignalValue

try:
    __version__ = metadata.version("vistrel")  # the project's version, from the package's metadata
except metadata.PackageNotFoundError:  # a copy of the package without its metadata
    __version__ = "unknown"

__all__ = [
    "Device",
    "Error",
    "LUX_BANDS",
    "PRESETS",
    "PortError",
    "Profile",
    "RefusalError",
    "ReplyTimeoutError",
    "SIGNALS",
    "SignalValue",
    "SystemInformation",
    "VerifyError",
    "list_ports",
]
