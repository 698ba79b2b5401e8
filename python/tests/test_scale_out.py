# The package scaled out over processes: its functions travel by reference
# through pickle and cloudpickle, its objects by state, so process pools of
# every start method and a dask cluster of worker processes run them and get
# exactly the loop's numbers.
import concurrent.futures
import functools
import multiprocessing
import os
import pickle
import re
import subprocess
import sys
import types

import cloudpickle
import numpy as np
import pytest

import zu


def public_functions():
    found = []
    for name in zu.__all__:
        value = getattr(zu, name)
        if isinstance(value, types.FunctionType):
            found.append(value)
        elif isinstance(value, type) and not issubclass(value, BaseException):
            found += [m for a, m in vars(value).items() if isinstance(m, types.FunctionType) and not a.startswith("_")]
    return found


def pictures(count, shape=(96, 80), seed=7):
    """Smooth pictures with noise, 0 .. 255, as a camera would give."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[: shape[0], : shape[1]]
    return [np.clip(np.rint(128 + 60 * np.sin(x / rng.uniform(4, 20) + y / rng.uniform(4, 20))
                            + rng.normal(0, 8, shape)), 0, 255) for _ in range(count)]


def test_every_public_function_pickles_by_reference():
    functions = public_functions()
    assert zu.dwt2 in functions and zu.Wavelet2D.forward in functions and zu.subbands in functions
    for f in functions:
        for dumps, loads in ((pickle.dumps, pickle.loads), (cloudpickle.dumps, pickle.loads)):
            data = dumps(f)
            assert loads(data) is f, f.__qualname__
            assert len(data) < 100  # a reference (module and name), not the function's code
    partial = pickle.loads(cloudpickle.dumps(functools.partial(zu.dwt2, wavelet="9/7", levels=3)))
    assert partial.func is zu.dwt2 and partial.keywords == {"wavelet": "9/7", "levels": 3}


@pytest.mark.parametrize("method", ["spawn", "forkserver", "fork"])
def test_a_process_pool_maps_functions_and_objects_with_the_loops_numbers(method):
    corpus = pictures(4)
    transform = functools.partial(zu.dwt2, wavelet="9/7", levels=3)
    context = multiprocessing.get_context(method)
    prepared = zu.Wavelet2D("9/7", 3, corpus[0].shape)
    generator = zu.Generator(2027)
    generator.randn(5)  # somewhere inside its stream
    with concurrent.futures.ProcessPoolExecutor(max_workers=2, mp_context=context) as pool:
        results = list(pool.map(transform, corpus))
        # objects go with their state: a prepared transform, and a generator
        # that goes on from where it stood
        by_object = list(pool.map(prepared.forward, corpus))
        drawn = pool.submit(zu.Generator.randn, generator, 1000).result()
        # an error in a worker comes back as the same short TypeError
        with pytest.raises(TypeError, match="^zu.dwt2: levels must be int, not str$"):
            pool.submit(zu.dwt2, corpus[0], "9/7", "3").result()
    for got, also, picture in zip(results, by_object, corpus):
        assert np.array_equal(got, zu.dwt2(picture, "9/7", 3)) and np.array_equal(also, got)
    assert np.array_equal(drawn, generator.randn(1000))


@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")  # Debian's tornado
def test_a_dask_cluster_maps_a_transform_and_a_statistic_over_a_corpus(tmp_path):
    import distributed  # dask's, imported here: it takes a second
    corpus = pictures(6, seed=11)
    paths = []
    for i, picture in enumerate(corpus):
        paths.append(tmp_path / f"picture{i}.pgm")
        zu.write_pgm(paths[-1], picture)

    # defined here, so that cloudpickle sends it by value; the zu functions
    # inside it go by reference
    def entropy_of_rounded(pyramid):
        symbols = np.rint(pyramid).astype(np.int64).ravel()
        symbols -= symbols.min()
        return zu.entropy(zu.histogram_normalized(symbols, int(symbols.max()) + 1))

    with distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        # the pictures are read on the workers and stay there
        read = client.map(zu.read_pgm, paths)
        pyramids = client.map(zu.dwt2, read, wavelet="9/7", levels=3)
        statistics = client.map(entropy_of_rounded, pyramids)
        got_pyramids, got_statistics = client.gather(pyramids), client.gather(statistics)
        # objects go with their state, to each worker that runs a task
        prepared = zu.Wavelet2D("9/7", 3, corpus[0].shape)
        by_object = client.gather(client.map(prepared.forward, read))
        generator = zu.Generator(2027)
        generator.randn(5)
        drawn = client.gather(client.map(zu.Generator.randn, [generator] * 4, [1000] * 4, pure=False))
        assert len(set(client.run(os.getpid).values()) - {os.getpid()}) == 2  # two processes of their own

    loop = [zu.dwt2(zu.read_pgm(p), "9/7", 3) for p in paths]
    for got, also, expected in zip(got_pyramids, by_object, loop):
        assert np.array_equal(got, expected) and np.array_equal(also, expected)
    next_draws = generator.randn(1000)
    assert all(np.array_equal(d, next_draws) for d in drawn)
    assert got_statistics == [entropy_of_rounded(p) for p in loop]
    # the statistic is the entropy of the rounded coefficients' distribution
    counts = np.unique(np.rint(loop[0]), return_counts=True)[1] / loop[0].size
    assert got_statistics[0] == pytest.approx(-(counts * np.log2(counts)).sum(), rel=1e-12)
    assert len(set(got_statistics)) == len(corpus)


def test_the_recipe_in_the_docs_runs_as_written(tmp_path, source_dir):
    section = (source_dir / "docs" / "python.md").read_text().split("\n## Scale-out", 1)[1].split("\n## ", 1)[0]
    (code,) = re.findall(r"```py\n(.*?)```", section, re.S)
    (tmp_path / "subband_entropies.py").write_text(code)
    (tmp_path / "pictures").mkdir()
    for i, picture in enumerate(pictures(5, seed=3)):
        zu.write_pgm(tmp_path / "pictures" / f"p{i}.pgm", picture)
    # the script runs elsewhere: it finds this zu by an absolute path
    found = os.pathsep.join([os.path.dirname(os.path.dirname(os.path.abspath(zu.__file__))),
                             os.environ.get("PYTHONPATH", "")])
    run = subprocess.run([sys.executable, "subband_entropies.py"], cwd=tmp_path, capture_output=True, text=True,
                         env=dict(os.environ, PYTHONPATH=found), timeout=600)
    assert run.returncode == 0, run.stderr
    assert run.stdout.startswith("5 pictures, ")
    # the loop, here, with the recipe's own function
    recipe = {"__name__": "recipe"}
    exec(compile(code, "subband_entropies.py", "exec"), recipe)
    loop = [recipe["subband_entropies"](tmp_path / "pictures" / f"p{i}.pgm") for i in range(5)]
    assert np.array_equal(np.loadtxt(tmp_path / "entropies.txt"), loop)  # %.18e keeps every bit
