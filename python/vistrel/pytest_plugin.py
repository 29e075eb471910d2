"""The pytest plugin of the vistrel package, registered by its entry point.

- ``--vistrel-port PORT`` (or ``$VISTREL_PORT``): the box to test.
- ``vistrel_device``: a :class:`vistrel.Device` on that port; the test is skipped when no
  port is given. ``--vistrel-timeout SECONDS`` sets its time-out (default 2).
- ``vistrel_sim``: a :class:`vistrel.Device` on a fresh simulator, stopped after the test.
  Fault rules come from the ``vistrel_faults`` mark::

      @pytest.mark.vistrel_faults({"category": "user profiles", "reply": "silent"})
      def test_silence(vistrel_sim): ...

- ``vistrel_simulator``: the :class:`vistrel.sim.Simulator` behind ``vistrel_sim`` (its port
  and the requests it received).

The simulator is ``--vistrel-sim PATH``, else ``$VISTREL_SIM``, else ``vistrel-sim`` on the
PATH; without one, tests that need it are skipped.
"""

from __future__ import annotations

import os
from typing import Iterator

import pytest

from ._device import Device
from .sim import Simulator, find_simulator


def pytest_addoption(parser: pytest.Parser) -> None:
    group = parser.getgroup("vistrel", "Vistrel box")
    group.addoption("--vistrel-port", metavar="PORT", default=None,
                    help="port of the Vistrel box to test, as vistrel -c takes it (default: $VISTREL_PORT)")
    group.addoption("--vistrel-timeout", metavar="SECONDS", type=float, default=2.0,
                    help="reply time-out of the vistrel_device fixture (default 2)")
    group.addoption("--vistrel-sim", metavar="PATH", default=None,
                    help="the simulator for the vistrel_sim fixture (default: $VISTREL_SIM, else vistrel-sim)")


def pytest_configure(config: pytest.Config) -> None:
    config.addinivalue_line("markers", "vistrel_faults(*rules): fault rules for the vistrel_sim fixture's simulator")


@pytest.fixture
def vistrel_device(request: pytest.FixtureRequest) -> Device:
    """The Vistrel box that ``--vistrel-port`` names; skips the test when none is named."""
    port = request.config.getoption("--vistrel-port") or os.environ.get("VISTREL_PORT")
    if not port:
        pytest.skip("no Vistrel box: give its port with --vistrel-port PORT (or VISTREL_PORT)")
    return Device(port, request.config.getoption("--vistrel-timeout"))


@pytest.fixture
def vistrel_simulator(request: pytest.FixtureRequest) -> Iterator[Simulator]:
    """A fresh simulator with the fault rules of the test's ``vistrel_faults`` marks."""
    executable = find_simulator(request.config.getoption("--vistrel-sim"))
    if executable is None:
        pytest.skip("no vistrel-sim: give it with --vistrel-sim PATH (or VISTREL_SIM), or put it on the PATH")
    rules = []
    for mark in request.node.iter_markers("vistrel_faults"):  # the test's own marks first
        rules.extend(mark.args)
    with Simulator(rules, executable=executable) as simulator:
        yield simulator


@pytest.fixture
def vistrel_sim(vistrel_simulator: Simulator) -> Device:
    """A :class:`vistrel.Device` on a fresh simulator (see ``vistrel_faults``)."""
    return vistrel_simulator.device()
