"""The pytest plugin, run in a pytest of its own (pytester): found by its entry point, its
options, and its fixtures with and without a box or a simulator."""

from __future__ import annotations

import os

import pytest

from vistrel.sim import Simulator

pytest_plugins = ["pytester"]

# Bound of one inner pytest run: its tests wait for the simulator for seconds at most.
INNER_RUN_SECONDS = 60


def test_options_are_in_the_help(pytester: pytest.Pytester) -> None:
    result = pytester.runpytest_subprocess("--help", timeout=INNER_RUN_SECONDS)
    text = result.stdout.str()
    for option in ("--vistrel-port=PORT", "--vistrel-timeout=SECONDS", "--vistrel-sim=PATH"):
        assert option in text


def test_device_fixture_skips_without_a_port(pytester: pytest.Pytester, monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.delenv("VISTREL_PORT", raising=False)
    pytester.makepyfile("def test_box(vistrel_device):\n    raise AssertionError('ran')\n")
    result = pytester.runpytest_subprocess("-rs", timeout=INNER_RUN_SECONDS)
    assert result.parseoutcomes() == {"skipped": 1}
    result.stdout.fnmatch_lines(["*no Vistrel box: give its port with --vistrel-port PORT (or VISTREL_PORT)*"])


@pytest.mark.parametrize("given_by", ["option", "environment"])
def test_device_fixture_is_the_named_port(pytester: pytest.Pytester, monkeypatch: pytest.MonkeyPatch,
                                          simulator: Simulator, given_by: str) -> None:
    pytester.makepyfile("""
        def test_box(vistrel_device):
            assert vistrel_device.timeout == 1.5
            assert vistrel_device.system_information().firmware == "2.7"
    """)
    if given_by == "option":
        result = pytester.runpytest_subprocess(f"--vistrel-port={simulator.port}", "--vistrel-timeout=1.5",
                                               timeout=INNER_RUN_SECONDS)
    else:
        monkeypatch.setenv("VISTREL_PORT", simulator.port)
        result = pytester.runpytest_subprocess("--vistrel-timeout=1.5", timeout=INNER_RUN_SECONDS)
    assert result.parseoutcomes() == {"passed": 1}
    assert len(simulator.requests()) == 1


def test_sim_fixture_takes_fault_rules_and_stops_the_simulator(pytester: pytest.Pytester) -> None:
    record = pytester.path / "simulators.txt"
    pytester.makepyfile(f"""
        import pytest
        import vistrel

        pytestmark = pytest.mark.vistrel_faults({{"category": "system", "reply": "silent"}})

        def note(simulator):
            with open({str(record)!r}, "a") as out:
                out.write(str(simulator.pid) + "\\n")

        def test_plain(vistrel_sim, vistrel_simulator):
            note(vistrel_simulator)
            assert vistrel_sim.port == vistrel_simulator.port
            assert len(vistrel_sim.download(1)[1]) == 256

        @pytest.mark.vistrel_faults({{"category": "system", "reply": "error", "message": "first"}})
        def test_faults(vistrel_sim, vistrel_simulator):
            note(vistrel_simulator)
            with pytest.raises(vistrel.RefusalError) as refusal:
                vistrel_sim.system_information()
            assert refusal.value.message == "first"  # the test's own rule before the module's
            assert vistrel_simulator.requests() == ['{{"category":"system","case":"get","sort":"information"}}']

        def test_module_faults(vistrel_sim):
            with pytest.raises(vistrel.ReplyTimeoutError):
                vistrel_sim.system_information()
    """)
    result = pytester.runpytest_subprocess(timeout=INNER_RUN_SECONDS)
    assert result.parseoutcomes() == {"passed": 3}
    pids = [int(line) for line in record.read_text().split()]
    assert len(pids) == 2 and pids[0] != pids[1]
    for pid in pids:
        assert not os.path.exists(f"/proc/{pid}")


def test_sim_fixture_skips_without_a_simulator(pytester: pytest.Pytester, monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.delenv("VISTREL_SIM", raising=False)
    monkeypatch.setenv("PATH", str(pytester.path))
    pytester.makepyfile("def test_sim(vistrel_sim):\n    raise AssertionError('ran')\n")
    result = pytester.runpytest_subprocess("-rs", timeout=INNER_RUN_SECONDS)
    assert result.parseoutcomes() == {"skipped": 1}
    result.stdout.fnmatch_lines(["*no vistrel-sim: give it with --vistrel-sim PATH (or VISTREL_SIM)*"])
