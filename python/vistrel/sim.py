"""The box's simulator, ``vistrel-sim``, on a pseudo-terminal: for tests without hardware.

::

    with Simulator(faults=[{"category": "user profiles", "reply": "silent"}]) as sim:
        box = sim.device()
        ...
        assert sim.requests()[0].startswith('{"category":"system"')

Fault rules are the simulator's own (``vistrel-sim --help``): each one a dict, passed as
``--fault``.
"""

from __future__ import annotations

import json
import os
import select
import shutil
import subprocess
import tempfile
import time
from typing import Any, List, Mapping, Optional, Sequence

from ._device import Device

FaultRule = Mapping[str, Any]

_START_SECONDS = 10.0  # how long the simulator may take to name its port


def find_simulator(executable: Optional[str] = None) -> Optional[str]:
    """The simulator to run: ``executable``, else ``$VISTREL_SIM``, else ``vistrel-sim`` on
    the PATH; ``None`` when the one named is not an executable file, or there is none."""
    for candidate in (executable, os.environ.get("VISTREL_SIM")):
        if candidate:
            return shutil.which(candidate)
    return shutil.which("vistrel-sim")


class Simulator:
    """One ``vistrel-sim`` process, serving a pseudo-terminal until :meth:`stop`.

    ``faults``: fault rules, each a dict. ``arguments``: more options of ``vistrel-sim``
    (``["--hardware", "2.0"]``). Every request and reply is logged; :meth:`requests` returns
    the requests.
    """

    def __init__(self, faults: Sequence[FaultRule] = (), *, executable: Optional[str] = None,
                 arguments: Sequence[str] = ()) -> None:
        program = find_simulator(executable)
        if program is None:
            raise FileNotFoundError("vistrel-sim not found: set VISTREL_SIM or put vistrel-sim on the PATH")
        self._folder = tempfile.TemporaryDirectory(prefix="vistrel-sim-")
        self._log = os.path.join(self._folder.name, "sim.log")
        command = [program, "--exit-on-eof", "--log", self._log]
        for rule in faults:
            command += ["--fault", json.dumps(rule)]
        command += list(arguments)
        self._errors = os.path.join(self._folder.name, "sim.err")
        with open(self._errors, "wb") as errors:
            self._process: Optional[subprocess.Popen] = subprocess.Popen(
                command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors)
        try:
            self.port = self._read_port()
        except BaseException:
            self.close()
            raise

    def _read_port(self) -> str:
        assert self._process is not None and self._process.stdout is not None
        deadline = time.monotonic() + _START_SECONDS
        line = b""
        while not line.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([self._process.stdout], [], [], remaining)[0]:
                raise RuntimeError("vistrel-sim named no port within %.0f s" % _START_SECONDS)
            chunk = os.read(self._process.stdout.fileno(), 1)
            if not chunk:
                self._process.wait()
                with open(self._errors, encoding="utf-8", errors="replace") as errors:
                    raise RuntimeError("vistrel-sim ended before naming its port: " + errors.read().strip())
            line += chunk
        return line.decode().strip()

    def device(self, timeout: float = 2.0, **options: Any) -> Device:
        """A :class:`vistrel.Device` on the simulator's port."""
        return Device(self.port, timeout, **options)

    def log_lines(self) -> List[str]:
        """The simulator's log so far: ``rx``/``tx`` lines and port events."""
        try:
            with open(self._log, encoding="utf-8", errors="replace") as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def requests(self) -> List[str]:
        """The request lines the simulator received, in order, without their line ends."""
        requests = []
        for line in self.log_lines():
            if line.startswith("rx "):
                text = line[3:]
                for end in ("\\r\\n", "\\n", "\\r"):
                    if text.endswith(end):
                        text = text[: -len(end)]
                        break
                requests.append(text)
        return requests

    @property
    def pid(self) -> Optional[int]:
        """The simulator's process ID while it runs."""
        return self._process.pid if self._process is not None else None

    @property
    def running(self) -> bool:
        return self._process is not None and self._process.poll() is None

    def stop(self) -> None:
        """Ends the simulator (its standard input closes; killed after 5 s)."""
        process, self._process = self._process, None
        if process is not None:
            if process.stdin:
                process.stdin.close()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            if process.stdout:
                process.stdout.close()

    def close(self) -> None:
        """Stops the simulator and removes its log."""
        self.stop()
        self._folder.cleanup()

    def __enter__(self) -> "Simulator":
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()
