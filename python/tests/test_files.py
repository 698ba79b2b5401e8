# Files: round trips through the library's readers and writers.
import os
import shutil
import subprocess
import sys
import warnings

import numpy as np
import pytest
import scipy.io.wavfile

import zu


def test_pgm_round_trip_and_the_bundled_picture(tmp_path, source_dir):
    img = np.random.default_rng(1).integers(0, 256, (31, 45)).astype(float)
    zu.write_pgm(tmp_path / "a.pgm", img)
    assert np.array_equal(zu.read_pgm(tmp_path / "a.pgm"), img)
    assert np.array_equal(zu.read_pgm(os.fsencode(tmp_path / "a.pgm")), img)  # bytes name the same file
    stored = zu.read_pgm(tmp_path / "a.pgm", dtype=None)
    assert stored.dtype == np.uint8 and np.array_equal(stored, img)
    # writing rounds half up and clamps
    zu.write_pgm(str(tmp_path / "b.pgm"), [[-3.0, 2.5, 300.0, np.nan]])
    assert np.array_equal(zu.read_pgm(tmp_path / "b.pgm"), [[0, 3, 255, 0]])
    pic = zu.read_pgm(source_dir / "data" / "test.pgm")
    assert pic.ndim == 2 and pic.min() >= 0 and pic.max() <= 255


def pgm_bytes(pixels, max_val, comments=()):
    """A P5 file written independently of the library: the header, then the
    pixels of one byte, or of two most significant first above 255."""
    head = b"P5\n" + b"".join(b"#" + c + b"\n" for c in comments)
    head += b"%d %d\n%d\n" % (pixels.shape[1], pixels.shape[0], max_val)
    return head + pixels.astype(">u2" if max_val > 255 else "u1").tobytes()


def netpbm_pixels(path):
    """The pixels as netpbm reads them: its plain (P2) text of the file."""
    text = subprocess.run(["pnmtopnm", "-plain", str(path)], capture_output=True, check=True).stdout
    words = b" ".join(line for line in text.splitlines() if not line.startswith(b"#")).split()
    width, height = int(words[1]), int(words[2])
    return np.array(words[4:], dtype=np.int64).reshape(height, width)


@pytest.mark.parametrize("max_val", [255, 1023, 65535])
def test_pgm_of_8_and_16_bits_reads_as_netpbm_reads_it(tmp_path, max_val):
    pixels = np.random.default_rng(max_val).integers(0, max_val + 1, (7, 13))
    pixels[0, :2] = (0, max_val)
    path = tmp_path / "p.pgm"
    path.write_bytes(pgm_bytes(pixels, max_val, [b" made by the test", b"a second line"]))
    got = zu.read_pgm(path)
    assert got.dtype == np.float64 and np.array_equal(got, pixels)
    stored = zu.read_pgm(path, dtype=None)
    assert stored.dtype == (np.uint16 if max_val > 255 else np.uint8) and np.array_equal(stored, pixels)
    assert zu.read_pgm(path, dtype=np.int32).dtype == np.int32
    if shutil.which("pnmtopnm"):
        assert np.array_equal(netpbm_pixels(path), pixels)
    if max_val > 255:
        with pytest.raises(TypeError, match="uint16 pixels of this picture do not fit uint8"):
            zu.read_pgm(path, dtype=np.uint8)


# Files read_pgm cannot read as it stands, with the reason it gives.
PGM_REFUSED = [
    (b"P1\n1 1\n1\n", "a plain bitmap (P1); only binary grey levels (P5) are read"),
    (b"P2\n2 1\n255\n1 2\n", "a plain grey-level picture (P2)"),
    (b"P3 1 1 255 1 2 3\n", "a plain colour picture (P3)"),
    (b"P4\n8 1\n\xff", "a binary bitmap (P4)"),
    (b"P6\n1 1\n255\n\0\0\0", "a binary colour picture (P6)"),
    (b"P7\n1 1\n", "Unknown pnm type"),
    (b"not a picture", "not a pnm file"),
    (b"", "not a pnm file"),
    (b"P5\n4 4\n255\n" + bytes(10), "truncated: 10 of the 4 x 4 pixels its header announces"),
    (b"P5\n4 4\n1000\n" + bytes(11), "truncated: 5 of the 4 x 4 pixels its header announces"),
    (b"P5\n1000 1000\n255\n" + bytes(10), "Invalid image size in pnm header"),
    (b"P5\n2 -2\n255\n" + bytes(4), "Invalid image size in pnm header"),
    (b"P5\n2 -2\n1000\n" + bytes(8), "Invalid image size in pnm header"),
    (b"P5\n2 2\n0\n" + bytes(4), "Invalid maximum number in pnm header"),
    (b"P5\n2 2\n65536\n" + bytes(8), "Invalid maximum number in pnm header"),
    (b"P5\nwidth height\n", "Invalid maximum number in pnm header"),
]


@pytest.mark.parametrize("content,reason", PGM_REFUSED)
def test_pgm_files_that_cannot_be_read_as_they_stand_are_refused_naming_path_and_reason(tmp_path, content, reason):
    path = tmp_path / "refused.pgm"
    path.write_bytes(content)
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # the reason is the exception's, not a warning beside it
        with pytest.raises(ValueError) as e:
            zu.read_pgm(path)
    assert str(e.value).startswith(f"zu.read_pgm: {path}: ") and reason in str(e.value)


def test_empty_pgm_pictures_keep_their_shape(tmp_path):
    (tmp_path / "a.pgm").write_bytes(b"P5\n0 3\n255\n")
    (tmp_path / "b.pgm").write_bytes(b"P5\n3 0\n4095\n")
    assert zu.read_pgm(tmp_path / "a.pgm").shape == (3, 0) and zu.read_pgm(tmp_path / "b.pgm").shape == (0, 3)


def container(samples, depth):
    """scipy's integers for samples of `depth` bits: the stored bytes at the
    top of uint8, int16 or int32 (8 bits unsigned with the offset 128)."""
    if depth == 8:
        return (samples + 128).astype(np.uint8)
    dtype = np.int16 if depth <= 16 else np.int32
    return (samples << (8 * np.dtype(dtype).itemsize - depth)).astype(dtype)


@pytest.mark.parametrize("depth", [8, 12, 16, 20, 24, 32])
@pytest.mark.parametrize("channels", [1, 3])
def test_wav_integers_round_trip_and_read_in_frames_as_scipy_reads_them(tmp_path, depth, channels):
    rng = np.random.default_rng(depth * channels)
    s = rng.integers(-(1 << (depth - 1)), 1 << (depth - 1), (channels, 200))
    s[:, :2] = (-(1 << (depth - 1)), (1 << (depth - 1)) - 1)  # both ends of the range
    path = tmp_path / "a.wav"
    zu.write_wav(path, s, 44100, depth)
    back, rate, got_depth = zu.read_wav(path)
    assert (rate, got_depth) == (44100, depth) and back.dtype == np.float64 and np.array_equal(back, s)
    frames, rate, got_depth = zu.read_wav(path, layout="frames")
    scipy_rate, theirs = scipy.io.wavfile.read(path)
    assert (rate, got_depth, scipy_rate) == (44100, depth, 44100)
    assert frames.dtype == theirs.dtype and frames.shape == theirs.shape and np.array_equal(frames, theirs)
    assert np.array_equal(frames, container(s.T.squeeze(), depth))
    # what the frames layout reads, written back in it, is the same file
    zu.write_wav(tmp_path / "b.wav", frames, 44100, depth, layout="frames")
    assert (tmp_path / "b.wav").read_bytes() == path.read_bytes()


@pytest.mark.parametrize("dtype,shape", [(np.uint8, (300,)), (np.int16, (300, 2)), (np.int32, (300, 3))])
def test_wav_files_of_scipy_read_and_write_back_byte_for_byte(tmp_path, dtype, shape):
    info = np.iinfo(dtype)
    data = np.random.default_rng(5).integers(info.min, int(info.max) + 1, shape).astype(dtype)
    scipy.io.wavfile.write(tmp_path / "theirs.wav", 8000, data)
    frames, rate, depth = zu.read_wav(tmp_path / "theirs.wav", layout="frames")
    assert (rate, depth) == (8000, 8 * data.itemsize) and frames.dtype == dtype and np.array_equal(frames, data)
    channels, _, _ = zu.read_wav(tmp_path / "theirs.wav")
    values = data.astype(np.int64) - (128 if dtype == np.uint8 else 0)
    assert np.array_equal(channels, np.atleast_2d(values.T))
    zu.write_wav(tmp_path / "ours.wav", data, 8000, layout="frames")  # the depth follows the dtype
    assert (tmp_path / "ours.wav").read_bytes() == (tmp_path / "theirs.wav").read_bytes()


@pytest.mark.parametrize("depth", [8, 16, 24])
def test_wav_floats_are_full_scale(tmp_path, depth):
    full = 2.0 ** (depth - 1)
    x = np.concatenate([[-1.0, 1.0, 0.0, 0.5 / full, -0.5 / full, 1.5 / full, -0.25],
                        np.random.default_rng(depth).uniform(-1, 1, 300)])
    zu.write_wav(tmp_path / "f.wav", np.stack([x, -x]).T.astype(np.float32), 8000, depth, layout="frames")
    y = np.stack([x, -x]).astype(np.float32).astype(np.float64) * full
    expected = np.clip(np.trunc(y + np.copysign(0.5, y)), -full, full - 1)  # half away from zero, clipped
    back, _, got_depth = zu.read_wav(tmp_path / "f.wav")
    assert got_depth == depth and np.array_equal(back, expected)
    assert back[0, 1] == full - 1 and back[0, 0] == -full and back[0, 3] == 1 and back[0, 4] == -1
    _, theirs = scipy.io.wavfile.read(tmp_path / "f.wav")
    assert np.array_equal(theirs, container(expected.astype(np.int64).T, depth))


# Samples write_wav refuses, with the error and its message; none leaves a file.
WAV_REFUSED = [
    (np.array([0.5, 1.5]), {}, ValueError,
     r"float sample 1.5 \(channel 0, frame 1\) is outside \[-1, 1\]: floats are full scale, integer arrays carry"),
    (np.array([[0.0, np.nan]]), {}, ValueError, r"float sample nan \(channel 0, frame 1\)"),
    (np.array([[0, 5], [40000, 0]]), {}, ValueError,
     r"sample 40000 \(channel 1, frame 0\) is outside the 16-bit range -32768 .. 32767"),
    (np.array([[0, 200]], dtype=np.int16), {"depth": 8}, ValueError, r"outside the 8-bit range -128 .. 127"),
    (np.zeros(3, dtype=np.uint8), {"depth": 16}, ValueError, "uint8 samples are 8-bit samples as stored"),
    (np.array([[256, 256], [0, 1]], dtype=np.int32), {"depth": 24, "layout": "frames"}, ValueError,
     r"sample 1 \(channel 1, frame 1\) is not a 24-bit sample at the top of its 32 bits"),
    (np.zeros(3, dtype=np.int16), {"depth": 24, "layout": "frames"}, ValueError, "hold 9 to 16 bits, not 24"),
    (np.zeros(3, dtype=np.int64), {"layout": "frames"}, TypeError, "must be uint8, int16, int32 or floats, not int64"),
    (np.zeros(3, dtype=bool), {}, TypeError, "must be integers or floats, not bool"),
    (np.zeros(3, dtype=complex), {}, TypeError, "not complex128"),
    (np.zeros((0, 4)), {}, ValueError, "samples have no channel"),
    (np.zeros((2, 2, 2)), {}, ValueError, "1-D .* or 2-D, got 3-D"),
    (np.zeros(4), {"rate": 0}, ValueError, "rate must be positive, not 0"),
    (np.zeros(4), {"rate": -8000}, ValueError, "rate must be positive, not -8000"),
    (np.zeros(4), {"layout": "rows"}, ValueError, 'layout must be "channels" or "frames"'),
    (np.zeros((1, 4)), {"depth": 40}, ValueError, "WAV: cannot write 40 bits per sample"),
    (np.zeros((70000, 1)), {}, ValueError, "WAV: cannot write 70000 channels"),
]


@pytest.mark.parametrize("samples,options,error,message", WAV_REFUSED)
def test_wav_samples_that_cannot_be_written_as_asked_are_refused_before_the_file_is_made(
        tmp_path, samples, options, error, message):
    options = {"rate": 8000, **options}
    with pytest.raises(error, match=message):
        zu.write_wav(tmp_path / "x.wav", samples, **options)
    assert not (tmp_path / "x.wav").exists()


def test_int8_and_wide_integers_are_sample_values_of_their_default_depth(tmp_path):
    zu.write_wav(tmp_path / "a.wav", np.array([-128, 0, 127], dtype=np.int8), 8000)
    assert zu.read_wav(tmp_path / "a.wav", layout="frames")[0].tolist() == [0, 128, 255]
    zu.write_wav(tmp_path / "b.wav", [[-32768, 3, 32767]], 8000)  # a list: int64, written at 16 bits
    back, _, depth = zu.read_wav(tmp_path / "b.wav")
    assert depth == 16 and back.tolist() == [[-32768, 3, 32767]]


def test_wav_files_the_library_cannot_read_are_refused_naming_the_reason(tmp_path):
    (tmp_path / "bad.wav").write_bytes(b"RIFF" + bytes(40))
    for layout in ("channels", "frames"):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            with pytest.raises(ValueError, match=f"^zu.read_wav: {tmp_path / 'bad.wav'}: .*not a wav file$"):
                zu.read_wav(tmp_path / "bad.wav", layout=layout)
    # a file cut inside its samples: one warning, the missing samples 0
    zu.write_wav(tmp_path / "cut.wav", np.arange(1, 9, dtype=np.int16), 8000)
    (tmp_path / "cut.wav").write_bytes((tmp_path / "cut.wav").read_bytes()[:-4])
    with pytest.warns(zu.LibraryWarning, match="unexpected end of file") as seen:
        frames, _, _ = zu.read_wav(tmp_path / "cut.wav", layout="frames")
    assert len(seen) == 1 and frames.tolist() == [1, 2, 3, 4, 5, 6, 0, 0]


def test_files_that_cannot_be_opened_raise_oserror(tmp_path):
    with pytest.raises(FileNotFoundError):
        zu.read_pgm(tmp_path / "missing.pgm")
    with pytest.raises(FileNotFoundError):
        zu.read_wav(tmp_path / "missing.wav")
    with pytest.raises(OSError):
        zu.write_pgm(tmp_path / "no" / "dir.pgm", np.zeros((2, 2)))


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
