"""The Python forms of the six dimming signals' values, to and from the texts that
``vistrel-dimming get`` prints and ``vistrel-dimming set`` takes."""

from __future__ import annotations

import math
from typing import Dict, List, Mapping, Tuple, Union

from . import _vistrel

SignalValue = Union[int, float, bool, str, None]
"""A number, the night design as ``bool``, ``"Init"``/``"Fehler"``, a lux band's name, or
``None`` for a signal that the box does not serve now."""

SIGNALS: Tuple[str, ...] = tuple(_vistrel.SIGNALS)
"""The six signals, in the order the programs show them."""

LUX_BANDS: Tuple[str, ...] = tuple(_vistrel.LUX_BANDS)
"""The names of the brightness boost bands, darkest first."""

PRESETS: Tuple[str, ...] = tuple(_vistrel.PRESETS)
"""The four presets of the windowed program."""

NIGHT_DESIGN = "DI_Display_Nachtdesign"
BOOST_BAND = "RLS_Vorfeldhelligkeit_Boost"


def from_text(name: str, text: str) -> SignalValue:
    """The Python value of a text that ``vistrel-dimming get`` prints for the signal."""
    if text == _vistrel.UNAVAILABLE:
        return None
    if name == NIGHT_DESIGN:
        return text == "1"
    if name == BOOST_BAND:
        return text
    try:
        return int(text)
    except ValueError:
        pass
    try:
        return float(text)
    except ValueError:
        return text  # "Init", "Fehler"


def to_text(name: str, value: object) -> str:
    """The text that ``vistrel-dimming set`` takes for the value; TypeError for a value of a
    type that the signal has no form for. Whether the text is a valid value is the engine's
    check."""
    if value is None:
        return _vistrel.UNAVAILABLE  # refused by the engine's check, with its own line
    if isinstance(value, bool):
        if name != NIGHT_DESIGN:
            raise TypeError(f"{name} takes a number or a name, not a bool")
        return "1" if value else "0"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        if not math.isfinite(value):
            raise ValueError(f"Invalid value for {name}: {value!r}")
        return repr(value)
    if isinstance(value, str):
        return value
    raise TypeError(f"{name} takes an int, float, bool or str, not {type(value).__name__}")


def texts_of(values: Mapping[str, object]) -> List[Tuple[str, str]]:
    """The (name, text) pairs to send, in the order given; TypeError for an unknown name."""
    pairs = []
    for name, value in values.items():
        if name not in SIGNALS:
            raise TypeError(f"unknown signal {name!r}; the signals are {', '.join(SIGNALS)}")
        pairs.append((name, to_text(name, value)))
    return pairs


def values_of(texts: Mapping[str, str]) -> Dict[str, SignalValue]:
    """The signals' Python values, in the programs' order."""
    return {name: from_text(name, texts[name]) for name in SIGNALS if name in texts}
