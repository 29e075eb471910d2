"""The records that the vistrel package returns."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Optional, Tuple


@dataclass(frozen=True)
class SystemInformation:
    """The box's versions, as ``vistrel system information`` prints them (e.g. ``"1.3.B"``)."""

    hardware: str
    firmware: str
    schema: str
    schema_url: str


@dataclass(frozen=True)
class Profile:
    """One user profile slot and what its EDID reads as (the row of ``vistrel profile list``).

    Pieces the EDID does not carry are ``None``.
    """

    slot: int
    edid: bytes
    resolution: Optional[Tuple[int, int]]
    """Pixels of the first detailed timing, (horizontal, vertical)."""
    screen_size: Optional[float]
    """Diagonal in inches, to a tenth, as the table shows it."""
    part_number: Optional[str]
    data_string: Optional[str]
    ecu: Optional[str]
    """ECU named by the box's own data block; ``None`` without that block or for an unknown index."""
    can_bus: Optional[str]
    checksum_ok: bool
    """The base block's checksum is right."""
    header_ok: bool
    """The EDID begins with the EDID header."""
    extension_checksum_ok: Optional[bool]
    """The checksum of the extension that holds the box's data block; ``None`` without one."""
    row: str
    """The row of ``vistrel profile list`` between the slot column and the closing bar."""
