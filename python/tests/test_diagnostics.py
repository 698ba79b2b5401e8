# The library's diagnostics in Python: warnings through the warnings module,
# errors as exceptions, never an exit of the interpreter or a bare C print.
import os
import subprocess
import sys
import threading

import numpy as np
import pytest

import zu


def test_an_error_that_would_end_a_c_program_is_an_exception_and_the_interpreter_goes_on():
    code = (
        "import zu\n"
        "for _ in range(3):\n"
        "    try:\n"
        "        zu.parse_vec('[1x]')\n"
        "    except ValueError as e:\n"
        "        print('caught', e)\n"
        "print('alive')\n"
    )
    r = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=os.environ)
    assert r.returncode == 0
    assert r.stdout.splitlines() == ["caught zu_read_vec: Unable to read a double in string 1x]"] * 3 + ["alive"]
    assert r.stderr == ""  # nothing printed by the C side


def test_warnings_obey_the_warnings_filters():
    code = zu.ConvolutionalCode([[5, 7]])
    with pytest.warns(zu.LibraryWarning) as record:
        code.encode_symbols([3])
    assert issubclass(zu.LibraryWarning, UserWarning)
    assert str(record[0].message) == "encode_symbolic: symbol 3 at step 0 is not in 0 .. 1"
    # under -W error the warning is raised, and nothing is left pending for
    # the next call
    r = subprocess.run([sys.executable, "-W", "error", "-c",
                        "import zu\nc = zu.ConvolutionalCode([[5, 7]])\n"
                        "try:\n    c.encode_symbols([3])\nexcept zu.LibraryWarning as w:\n    print('raised', w)\n"
                        "import warnings\nwith warnings.catch_warnings(record=True) as r:\n"
                        "    warnings.simplefilter('always')\n    c.encode_symbols([1])\nprint(len(r))\n"],
                       capture_output=True, text=True, env=os.environ)
    assert r.returncode == 0, r.stderr
    assert r.stdout.splitlines() == ["raised encode_symbolic: symbol 3 at step 0 is not in 0 .. 1", "0"]


def test_warnings_stay_with_the_thread_that_caused_them():
    # The warnings module's settings are process-wide: they are set once, and
    # each warning is recorded with the thread that shows it.
    import warnings

    code = zu.ConvolutionalCode([[5, 7]])
    seen = []
    idents = {}
    # every thread alive at once, so that no thread identity is reused
    together = threading.Barrier(4)

    def worker(i):
        idents[threading.get_ident()] = i
        together.wait()
        for _ in range(200):
            code.encode_symbols([0, 1] if i % 2 else [0, 10 + i])
        together.wait()

    with warnings.catch_warnings():
        warnings.simplefilter("always")
        warnings.showwarning = lambda message, *rest: seen.append((threading.get_ident(), str(message)))
        threads = [threading.Thread(target=worker, args=(i,)) for i in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    by_thread = {}
    for ident, message in seen:
        i = idents[ident]
        assert message == f"encode_symbolic: symbol {10 + i} at step 1 is not in 0 .. 1"
        by_thread[i] = by_thread.get(i, 0) + 1
    assert by_thread == {0: 200, 2: 200}


def test_errors_in_released_threads_do_not_end_the_process():
    errors = []

    def worker():
        for _ in range(100):
            try:
                zu.parse_mat("[1 2; 3x]")
            except ValueError as e:
                errors.append(str(e))
            zu.dwt2(np.ones((200, 200)), "9/7", 3)

    threads = [threading.Thread(target=worker) for _ in range(3)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(errors) == 300 and set(errors) == {"zu_read_mat: Unable to read a double in string 3x]"}


# Calls that warn, with what they warn and the exception they end in (None:
# they return). Each warning must arrive with its own call, also when the
# call ends in an exception: left for a later call, it would be raised there
# under -W error, by a call that has nothing to do with it.
WARNING_CALLS = [
    ("zu.histogram([0, 5, 1], 2)", "histogram: 1 of 3 symbols are outside the 2 bins and were skipped", None),
    ("zu.histogram_normalized([0, 5, 1], 2)",
     "histogram_normalized: 1 of 3 symbols are outside the 2 bins and were skipped", None),
    ("zu.histogram_cond([0, 5, 1], 2)",
     "histogram_cond: 2 of 2 transitions have a symbol outside the 2 bins and were skipped", None),
    # a picture larger than one vector: refused before anything is allocated
    ("zu.Wavelet2D('9/7', 2, (50000, 50000))",
     "zu_wavelet2D_t: a 50000 x 50000 picture needs a buffer larger than one vector", MemoryError),
]
QUIET_CALL = "zu.entropy([0.5, 0.5])"


@pytest.mark.parametrize("call,message,error", WARNING_CALLS)
def test_each_warning_arrives_with_the_call_that_gave_it(call, message, error):
    import warnings

    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        if error is None:
            eval(call)
        else:
            with pytest.raises(error):
                eval(call)
        assert [str(w.message) for w in seen] == [message]
        assert all(w.category is zu.LibraryWarning for w in seen)
        eval(QUIET_CALL)
        assert len(seen) == 1


def test_under_w_error_the_call_that_warns_raises_and_the_next_call_does_not():
    code = "import zu\n" + "".join(
        f"try:\n    {call}\n    print('returned')\nexcept zu.LibraryWarning as w:\n    print('raised', w)\n"
        f"{QUIET_CALL}\n" for call, _, _ in WARNING_CALLS) + "print('done')\n"
    r = subprocess.run([sys.executable, "-W", "error", "-c", code], capture_output=True, text=True, env=os.environ)
    assert r.returncode == 0, r.stderr
    assert r.stdout.splitlines() == [f"raised {message}" for _, message, _ in WARNING_CALLS] + ["done"]


# What no memory can hold is refused with MemoryError before anything is
# allocated: a code whose trellis tables pass the library's budget (memory
# 29 asked for 44 GiB and ended in the out-of-memory killer), and inputs whose
# converted copy would take 2^48 bytes, more than an address space holds (a
# broadcast view costs nothing itself). The calls run in a child whose
# address space is capped 256 MiB above what it has, so that a refusal that
# went wrong meets the cap instead of taking the machine's memory.
OVERSIZED = """
import os, resource, sys
import numpy as np
import zu

with open("/proc/self/statm") as f:
    have = int(f.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (have + (256 << 20),) * 2)
huge, huge_float = (np.broadcast_to(x, (2**45,)) for x in (np.int64(1), np.float64(1)))
calls = [
    ("memory 29", lambda: zu.ConvolutionalCode([[2**30 - 1, 3]])),
    ("memory 24", lambda: zu.ConvolutionalCode([[2**24, 1]])),
    ("dwt", lambda: zu.dwt(huge, "9/7", 1)),
    ("format", lambda: zu.format("$z", huge)),
    ("write_records", lambda: zu.write_records(os.path.join(sys.argv[1], "r.bin"), [huge_float])),
]
for name, call in calls:
    try:
        call()
        print(name, "accepted")
    except Exception as e:
        print(name, type(e).__name__, str(e) if str(e).startswith("zu") else "(numpy's message)")
"""


def test_sizes_no_memory_holds_raise_memory_error_before_allocating(tmp_path):
    r = subprocess.run([sys.executable, "-c", OVERSIZED, str(tmp_path)], capture_output=True, text=True,
                       env=os.environ, timeout=120)
    assert r.returncode == 0, f"exit status {r.returncode}: {r.stderr[-2000:]}"
    budget = "more than the 1073741824 allowed"
    assert r.stdout.splitlines() == [
        "memory 29 MemoryError zu_convolutional_code_t_instanciate: the tables of 536870912 states and 4 labels "
        f"would take {2**29 * 88 + 16 * 72} bytes, {budget}",
        "memory 24 MemoryError zu_convolutional_code_t_instanciate: the tables of 16777216 states and 4 labels "
        f"would take {2**24 * 88 + 16 * 72} bytes, {budget}",
        "dwt MemoryError (numpy's message)",
        "format MemoryError (numpy's message)",
        "write_records MemoryError (numpy's message)",
    ]
