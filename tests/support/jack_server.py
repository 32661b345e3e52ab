"""A JACK server of a test's own, for the test scripts that play the product through JACK.

The server runs jackd's dummy driver at 48 kHz under the name in env["JACK_DEFAULT_SERVER"],
which each script makes its own, so that runs side by side never share one.
"""

import subprocess
import time


def start_jack(env, period, log=None):
    """Starts the server with `period` frames a cycle, its messages added to the file log (none
    without); returns it once its clients can connect."""
    output = open(log, "a") if log else subprocess.DEVNULL
    jack = subprocess.Popen(["jackd", "-d", "dummy", "-r", "48000", "-p", str(period)], env=env,
                            stdout=output, stderr=subprocess.STDOUT)
    if log:
        output.close()
    deadline = time.time() + 20
    while time.time() < deadline:
        if subprocess.run(["jack_lsp"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return jack
        time.sleep(0.2)
    jack.kill()
    raise RuntimeError("jackd did not start")


def stop_jack(jack):
    """Ends the server (killed when it does not end within ten seconds)."""
    jack.terminate()
    try:
        jack.wait(timeout=10)
    except subprocess.TimeoutExpired:
        jack.kill()
