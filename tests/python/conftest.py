"""Helpers of the Python package's tests: the built programs (to compare the package with
them), and ser2net in front of a simulator."""

from __future__ import annotations

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path
from typing import Iterator

import pytest

from vistrel.sim import Simulator


def _program(variable: str, name: str) -> str:
    path = os.environ.get(variable) or shutil.which(name)
    if not path:
        pytest.skip(f"{name} not found: set {variable}")
    return path


@pytest.fixture
def console() -> str:
    """The built vistrel program."""
    return _program("VISTREL_CONSOLE", "vistrel")


@pytest.fixture
def dimming_cli() -> str:
    """The built vistrel-dimming program."""
    return _program("VISTREL_DIMMING_CLI", "vistrel-dimming")


def run(*words: str) -> subprocess.CompletedProcess:
    """Runs a program to its end (at most 30 s), capturing its output as bytes."""
    return subprocess.run(list(words), capture_output=True, timeout=30, check=False)


def _listening_port(pid: int) -> int:
    """The TCP port that the process listens on, from /proc; 0 while it listens on none."""
    inodes = set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                continue
            if target.startswith("socket:["):
                inodes.add(target[8:-1])
    except OSError:
        return 0
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as lines:
                next(lines)
                for line in lines:
                    fields = line.split()
                    if fields[3] == "0A" and fields[9] in inodes:  # LISTEN
                        return int(fields[1].rsplit(":", 1)[1], 16)
        except OSError:
            continue
    return 0


class Ser2net:
    """ser2net serving one device on 127.0.0.1, on a port the system chooses."""

    def __init__(self, device: str, protocol: str) -> None:
        program = os.environ.get("VISTREL_SER2NET", "/usr/sbin/ser2net")
        if not os.path.exists(program):
            pytest.skip("ser2net not installed")
        self._folder = tempfile.TemporaryDirectory(prefix="vistrel-ser2net-")
        config = Path(self._folder.name) / "ser2net.yaml"
        accepter = "telnet(rfc2217),tcp" if protocol == "rfc2217" else "tcp"
        config.write_text("connection: &device\n"
                          f"  accepter: {accepter},127.0.0.1,0\n"
                          f"  connector: serialdev,{device},local\n"
                          "  options:\n"
                          "    mdns: false\n")
        self._process = subprocess.Popen([program, "-n", "-c", str(config)], stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.port = 0
        deadline = time.monotonic() + 10
        while self.port == 0 and time.monotonic() < deadline and self._process.poll() is None:
            self.port = _listening_port(self._process.pid)
            if self.port == 0:
                time.sleep(0.01)
        if self.port == 0:
            self.stop()
            raise RuntimeError("ser2net did not listen")

    def stop(self) -> None:
        if self._process.poll() is None:
            self._process.send_signal(signal.SIGTERM)
            try:
                self._process.wait(timeout=2)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._folder.cleanup()


@pytest.fixture
def simulator() -> Iterator[Simulator]:
    """A fresh simulator without fault rules."""
    with Simulator() as started:
        yield started


@pytest.fixture(params=["raw", "rfc2217"])
def served_simulator(request: pytest.FixtureRequest, simulator: Simulator) -> Iterator[tuple]:
    """A simulator behind ser2net: (simulator, protocol, TCP port)."""
    server = Ser2net(simulator.port, request.param)
    try:
        yield simulator, request.param, server.port
    finally:
        server.stop()


@pytest.fixture
def free_tcp_port() -> int:
    """A TCP port on 127.0.0.1 that nothing listens on."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]
