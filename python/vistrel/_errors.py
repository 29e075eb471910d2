"""The exceptions of the vistrel package.

Every failure of an exchange with the box is a :class:`vistrel.Error`; ``str()`` of it is
the line that the ``vistrel`` (or ``vistrel-dimming``) program prints for the same failure.
"""

from __future__ import annotations

from typing import Optional, Sequence


class Error(Exception):
    """An exchange with the box failed. ``line`` is the failure line of the programs."""

    def __init__(self, line: str) -> None:
        super().__init__(line)
        self.line = line


class RefusalError(Error):
    """The box answered with an error.

    ``number`` is the box's error number (``None`` when it sent none) and ``message`` its
    text.
    """

    def __init__(self, line: str, number: Optional[int], message: str) -> None:
        super().__init__(line)
        self.number = number
        self.message = message


class ReplyTimeoutError(Error):
    """No (whole, usable) answer came within the time-out, or the box never took the request."""


class PortError(Error):
    """The port, or the serial port server, could not be opened, written or read."""


class VerifyError(Error):
    """Slots read back after an upload do not hold what was uploaded.

    ``slots`` names them, in the order they were uploaded.
    """

    def __init__(self, line: str, slots: Sequence[int]) -> None:
        super().__init__(line)
        self.slots = list(slots)


def failure(kind: str, line: str, number: Optional[int], message: str) -> Error:
    """The exception for a failure that the engine reports (used by the engine module)."""
    if kind == "refused":
        return RefusalError(line, number, message)
    if kind == "timed_out":
        return ReplyTimeoutError(line)
    if kind == "port":
        return PortError(line)
    return Error(line)
