# Files: round trips through the library's readers and writers.
import numpy as np
import pytest

import zu


def test_pgm_round_trip_and_the_bundled_picture(tmp_path, source_dir):
    img = np.random.default_rng(1).integers(0, 256, (31, 45)).astype(float)
    zu.write_pgm(tmp_path / "a.pgm", img)
    assert np.array_equal(zu.read_pgm(tmp_path / "a.pgm"), img)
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
