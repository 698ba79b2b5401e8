# Files: round trips through the library's readers and writers.
import os
import subprocess
import sys

import numpy as np
import pytest

import zu


def test_pgm_round_trip_and_the_bundled_picture(tmp_path, source_dir):
    img = np.random.default_rng(1).integers(0, 256, (31, 45)).astype(float)
    zu.write_pgm(tmp_path / "a.pgm", img)
    assert np.array_equal(zu.read_pgm(tmp_path / "a.pgm"), img)
    assert np.array_equal(zu.read_pgm(os.fsencode(tmp_path / "a.pgm")), img)  # bytes name the same file
    # writing rounds half up and clamps
    zu.write_pgm(str(tmp_path / "b.pgm"), [[-3.0, 2.5, 300.0, np.nan]])
    assert np.array_equal(zu.read_pgm(tmp_path / "b.pgm"), [[0, 3, 255, 0]])
    pic = zu.read_pgm(source_dir / "data" / "test.pgm")
    assert pic.ndim == 2 and pic.min() >= 0 and pic.max() <= 255


def test_wav_round_trip(tmp_path):
    s = np.random.default_rng(2).integers(-32768, 32768, (2, 1000)).astype(float)
    zu.write_wav(tmp_path / "a.wav", s, 44100, 16)
    back, rate, depth = zu.read_wav(tmp_path / "a.wav")
    assert (rate, depth) == (44100, 16) and np.array_equal(back, s)


def test_files_that_cannot_be_opened_raise_oserror_and_bad_depths_the_librarys_message(tmp_path):
    with pytest.raises(FileNotFoundError):
        zu.read_pgm(tmp_path / "missing.pgm")
    with pytest.raises(OSError):
        zu.write_pgm(tmp_path / "no" / "dir.pgm", np.zeros((2, 2)))
    with pytest.raises(ValueError, match="WAV: cannot write 40 bits per sample"):
        zu.write_wav(tmp_path / "x.wav", np.zeros((1, 4)), 8000, 40)
    (tmp_path / "bad.pgm").write_bytes(b"not a picture")
    with pytest.raises(ValueError), pytest.warns(zu.LibraryWarning, match="not a pnm file"):
        zu.read_pgm(tmp_path / "bad.pgm")


def test_binary_records_round_trip_in_order(tmp_path):
    rng = np.random.default_rng(3)
    records = [
        rng.standard_normal(5),
        np.arange(-3, 4, dtype=np.int32),
        np.array([0, 7, 255], dtype=np.uint8),
        rng.standard_normal(3) + 1j * rng.standard_normal(3),
        rng.standard_normal((3, 4)),
        np.arange(6, dtype=np.int32).reshape(2, 3),
        np.zeros((0, 5)),
    ]
    path = tmp_path / "r.bin"
    zu.write_records(path, records[:4])
    zu.write_records(path, records[4:], append=True)
    # the record layout: int32 count, then the elements in machine order
    raw = path.read_bytes()
    assert np.frombuffer(raw[:4], dtype=np.int32)[0] == 5
    assert np.array_equal(np.frombuffer(raw[4:44]), records[0])
    back = zu.read_records(path, ["vec", "ivec", "bvec", "cvec", "mat", "imat", "mat"])
    for ours, theirs in zip(back, records):
        assert ours.dtype == theirs.dtype and ours.shape == theirs.shape and np.array_equal(ours, theirs)
    single = tmp_path / "m.bin"
    zu.write_records(single, [records[4], records[4] * 2])
    both = zu.read_records(single, "mat")
    assert len(both) == 2 and np.array_equal(both[1], records[4] * 2)
    f32 = np.array([0.1, 2.5], dtype=np.float32)
    zu.write_records(single, [f32])
    assert np.array_equal(zu.read_records(single, "fvec")[0], f32.astype(float))


def test_damaged_records_and_unknown_kinds_are_refused(tmp_path):
    path = tmp_path / "bad.bin"
    path.write_bytes(np.array([1000], dtype=np.int32).tobytes() + b"\0" * 16)  # announces more than it holds
    with pytest.raises(ValueError, match="record 0 .* is not a readable vec record"):
        zu.read_records(path, "vec")
    with pytest.raises(ValueError, match="kind must be one of"):
        zu.read_records(path, "fmat")
    with pytest.raises(TypeError, match="no record kind"):
        zu.write_records(path, [np.zeros(3, dtype=np.int64)])


def test_bit_files_round_trip_through_the_librarys_reader(tmp_path):
    bits = np.random.default_rng(4).integers(0, 2, 101).astype(np.uint8)
    path = tmp_path / "b.bits"
    zu.write_bits(path, bits)
    assert path.stat().st_size == 13
    assert np.array_equal(zu.read_bits(path, 101), bits)
    assert np.array_equal(zu.read_bits(path)[:101], bits) and len(zu.read_bits(path)) == 104
    # a byte written by hand: first bit in the most significant place
    path.write_bytes(bytes([0b10110000]))
    assert np.array_equal(zu.read_bits(path, 4), [1, 0, 1, 1])
    with pytest.raises(ValueError, match="Incorrect number of bits read from file"):
        zu.read_bits(path, 9)


# Every function that opens a path, on names of things that are not files:
# a FIFO nobody opens from the other side, a device, a folder. Each refuses
# at once with OSError naming the path. The calls run in a child process
# under a timeout, so one that waits for the FIFO's other end fails the test
# instead of hanging it.
NOT_FILES = """
import os, sys
import numpy as np
import zu

fifo, folder = os.path.join(sys.argv[1], "sound.wav"), os.path.join(sys.argv[1], "image.pgm")
os.mkfifo(fifo)
os.mkdir(folder)
calls = {
    "read_pgm": zu.read_pgm, "read_wav": zu.read_wav, "read_bits": zu.read_bits,
    "read_records": lambda p: zu.read_records(p, "vec"),
    "write_pgm": lambda p: zu.write_pgm(p, np.zeros((2, 2))),
    "write_wav": lambda p: zu.write_wav(p, np.zeros(4), 8000),
    "write_records": lambda p: zu.write_records(p, [np.zeros(3)]),
    "append_records": lambda p: zu.write_records(p, [np.zeros(3)], append=True),
    "write_bits": lambda p: zu.write_bits(p, [1, 0, 1]),
}
for name, call in calls.items():
    for path in (fifo, "/dev/null", folder):
        try:
            call(path)
            print(name, path, "accepted")
        except OSError as e:
            print(name, type(e).__name__, e.filename == path, str(e).split("] ")[-1])
"""


def test_file_functions_refuse_fifos_devices_and_folders_without_waiting(tmp_path):
    r = subprocess.run([sys.executable, "-c", NOT_FILES, str(tmp_path)], capture_output=True, text=True,
                       env=os.environ, timeout=60)
    assert r.returncode == 0, r.stderr
    names = ["read_pgm", "read_wav", "read_bits", "read_records", "write_pgm", "write_wav", "write_records",
             "append_records", "write_bits"]
    fifo = str(tmp_path / "sound.wav")
    assert r.stdout.splitlines() == [line for name in names for line in (
        f"{name} OSError True Not a regular file but a FIFO: '{fifo}'",
        f"{name} OSError True Not a regular file but a character device: '/dev/null'",
        f"{name} IsADirectoryError True Is a directory: '{tmp_path / 'image.pgm'}'")]
    assert (tmp_path / "sound.wav").is_fifo()  # the writers left it as it was
