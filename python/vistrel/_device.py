"""The box on one port: :class:`Device`."""

from __future__ import annotations

import math
import os
import threading
from collections.abc import Iterable
from typing import Dict, List, Mapping, Union

from . import _signals, _vistrel
from ._errors import VerifyError
from ._records import Profile, SystemInformation

Slots = Union[int, Iterable[int]]

_LARGEST_SLOT = 255  # the largest profile number a request carries


def list_ports() -> List[str]:
    """The serial ports of the connected boxes, as ``vistrel -l`` lists them."""
    return list(_vistrel.list_ports())


def _slot(value: object) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"a profile slot is an int, not {type(value).__name__}")
    if not 0 <= value <= _LARGEST_SLOT:
        raise ValueError(f"Profile number \"{value}\" is not a whole number from 0 to {_LARGEST_SLOT}.")
    return value


def _slots(slots: object) -> List[int]:
    if isinstance(slots, int):
        return [_slot(slots)]
    if isinstance(slots, (str, bytes)) or not isinstance(slots, Iterable):
        raise TypeError(f"slots are an int or an iterable of ints, not {type(slots).__name__}")
    numbers = [_slot(slot) for slot in slots]
    if not numbers:
        raise ValueError("no profile slot given")
    return numbers


def _edid(slot: int, edid: object) -> bytes:
    if not isinstance(edid, (bytes, bytearray, memoryview)):
        raise TypeError(f"the EDID for profile {slot} is bytes, not {type(edid).__name__}")
    data = bytes(edid)
    if len(data) != _vistrel.EDID_SIZE:
        raise ValueError(
            f"The EDID for profile {slot} holds {len(data)} bytes; an upload takes exactly {_vistrel.EDID_SIZE}.")
    return data


class Device:
    """The Vistrel box on one port.

    ``port`` is what ``vistrel -c`` takes: a serial port (``/dev/ttyACM0``, ``COM7``) or a
    serial port server's address (``socket://HOST:PORT``, ``rfc2217://HOST:PORT``). Each call
    is one exchange: the port is opened, the request sent, the reply awaited for at most
    ``timeout`` seconds (a reply that has begun by then may take as long again), and the
    port closed. Nothing stays open between calls.

    Failures raise :class:`vistrel.Error` (:class:`vistrel.RefusalError`,
    :class:`vistrel.ReplyTimeoutError`, :class:`vistrel.PortError`); ``str()`` of one is the
    line that the ``vistrel`` program prints. Bad arguments raise ``TypeError`` or
    ``ValueError`` before anything is sent.

    The dimming signals (:meth:`signals`, :meth:`set_signals`, :meth:`preset`) go through the
    engine of ``vistrel-dimming``, which waits 500 ms for the box's answer whatever
    ``timeout`` is.

    One call runs at a time: calls from other threads wait for it. The GIL is released
    while a call waits on the port.
    """

    def __init__(self, port: Union[str, "os.PathLike[str]"], timeout: float = 2.0, *, trace: bool = False) -> None:
        """Names the port; nothing is opened yet.

        ``timeout``: seconds to wait for a reply (0 or more; fractions are kept to the
        millisecond). ``trace``: echo requests and replies on standard error, as
        ``vistrel`` does with ``VISTREL_TRACE``.
        """
        name = os.fspath(port)
        if not isinstance(name, str):
            raise TypeError("the port is a str")
        if not name:
            raise ValueError("no port given")
        problem = _vistrel.port_problem(name)
        if problem is not None:
            raise ValueError(problem)
        if isinstance(timeout, bool) or not isinstance(timeout, (int, float)):
            raise TypeError(f"timeout is a number of seconds, not {type(timeout).__name__}")
        if not math.isfinite(timeout) or timeout < 0:
            raise ValueError(f"timeout must be a finite number of seconds, 0 or more, not {timeout!r}")
        self._port = name
        self._timeout = float(timeout)
        self._link = _vistrel.Link(name, self._timeout, bool(trace))
        self._lock = threading.Lock()

    @property
    def port(self) -> str:
        """The port, as given."""
        return self._port

    @property
    def timeout(self) -> float:
        """The reply time-out in seconds."""
        return self._timeout

    def __repr__(self) -> str:
        return f"vistrel.Device({self._port!r}, timeout={self._timeout!r})"

    def __enter__(self) -> "Device":
        return self

    def __exit__(self, *exc_info: object) -> None:
        """Nothing to close: the port is open only during a call."""

    def system_information(self) -> SystemInformation:
        """The box's hardware, firmware and JSON schema versions and the schema's address."""
        with self._lock:
            hardware, firmware, schema, url = self._link.information()
        return SystemInformation(hardware, firmware, schema, url)

    def profiles(self) -> List[Profile]:
        """Every profile the box returns, in its order, decoded as ``vistrel profile list``
        shows them."""
        with self._lock:
            items = self._link.download_all()
        return [Profile(slot=slot, edid=edid, **_vistrel.profile_fields(edid)) for slot, edid in items]

    def download(self, slots: Slots) -> Dict[int, bytes]:
        """The EDIDs of the slots, ``{slot: bytes}``.

        A slot that the box does not return fails the call (:class:`vistrel.Error`, with the
        reason when the box sent it unusable).
        """
        numbers = _slots(slots)
        with self._lock:
            items = self._link.download(numbers)
        return dict(items)

    def upload(self, profiles: Mapping[int, bytes], verify: bool = False) -> None:
        """Uploads ``{slot: edid}``, each EDID exactly 256 bytes. The box accepts in silence.

        With ``verify``, the slots are then read back (waiting at least 2 s) and compared;
        :class:`vistrel.VerifyError` names each slot that does not hold what was uploaded.
        """
        if not isinstance(profiles, Mapping):
            raise TypeError(f"profiles are a mapping of slot to EDID bytes, not {type(profiles).__name__}")
        items = [(_slot(slot), _edid(slot, edid)) for slot, edid in profiles.items()]
        if not items:
            raise ValueError("no profile given")
        with self._lock:
            self._link.upload(items)
            if not verify:
                return
            failures = self._link.read_back(items)
        if failures:
            lines = []
            for what, slot in failures:
                if what == "differs":
                    lines.append(f"Profile {slot} read back from the device differs from what was uploaded.")
                else:
                    lines.append(f"Profile {slot} was not read back from the device after the upload.")
            raise VerifyError("\n".join(lines), [slot for _, slot in failures])

    def reset(self, slots: Union[Slots, str]) -> None:
        """Resets the slots to the box's defaults; ``"all"`` for every slot."""
        if isinstance(slots, str):
            if slots != "all":
                raise ValueError(f"slots are \"all\", an int or ints, not {slots!r}")
            numbers = list(range(_vistrel.SLOT_COUNT))
        else:
            numbers = _slots(slots)
        with self._lock:
            self._link.reset(numbers)

    def signals(self) -> Dict[str, _signals.SignalValue]:
        """The six dimming signals, ``{name: value}`` in the programs' order.

        Numbers are ``int`` or ``float``, the night design ``bool``, the boost band its name,
        ``"Init"``/``"Fehler"`` a ``str``, and a signal the box does not serve now ``None``.
        """
        with self._lock:
            texts = _vistrel.dimming_get(self._port)
        return _signals.values_of(texts)

    def set_signals(self, **values: _signals.SignalValue) -> None:
        """Sets signals by name, in the forms :meth:`signals` returns, e.g.
        ``set_signals(DI_KL_58xd=200, DI_Display_Nachtdesign=True)``.

        Every value is checked before anything is sent (``TypeError`` for an unknown signal
        or a value of the wrong type, ``ValueError`` for one out of range). The box accepts
        in silence; a refusal raises :class:`vistrel.RefusalError`.
        """
        if not values:
            raise TypeError("set_signals() needs at least one signal")
        texts = _signals.texts_of(values)
        _vistrel.dimming_check(texts)
        with self._lock:
            _vistrel.dimming_set(self._port, texts)

    def preset(self, name: str) -> None:
        """Sends one of the windowed program's presets: ``"init"``, ``"error"``,
        ``"day-max"`` or ``"night-max"``."""
        if not isinstance(name, str):
            raise TypeError(f"a preset is named by a str, not {type(name).__name__}")
        if name not in _signals.PRESETS:
            raise ValueError(f"unknown preset {name!r}; the presets are {', '.join(_signals.PRESETS)}")
        with self._lock:
            _vistrel.dimming_preset(self._port, name)
