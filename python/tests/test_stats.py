# Source statistics against scipy and numpy.
import numpy as np
import pytest
import scipy.linalg
import scipy.stats

import zu


@pytest.mark.parametrize("n", [1, 2, 7, 256])
def test_entropy_matches_scipy(n):
    p = np.random.default_rng(n).dirichlet(np.ones(n))
    p[1::3] = 0  # zero probabilities count nothing
    p /= p.sum() if p.sum() > 0 else 1
    assert zu.entropy(p) == pytest.approx(scipy.stats.entropy(p, base=2), abs=1e-12)


def test_entropy_of_a_binary_source():
    for q in (0.1, 0.5, 0.73):
        assert zu.entropy_binary(q) == pytest.approx(scipy.stats.entropy([q, 1 - q], base=2), abs=1e-12)
    assert zu.entropy_binary(0.0) == 0.0 and zu.entropy_binary(1.5) == 0.0


def test_histograms_match_numpy():
    s = np.random.default_rng(1).integers(-3, 12, 1000)
    n = 9
    inside = s[(s >= 0) & (s < n)]
    outside = f"{len(s) - len(inside)} of {len(s)} symbols are outside the {n} bins and were skipped"
    with pytest.warns(zu.LibraryWarning, match=f"^histogram: {outside}$"):
        h = zu.histogram(s, n)
    assert h.dtype == np.int32
    assert np.array_equal(h, np.bincount(inside, minlength=n))
    with pytest.warns(zu.LibraryWarning, match=f"^histogram_normalized: {outside}$"):
        assert np.allclose(zu.histogram_normalized(s, n), np.bincount(inside, minlength=n) / len(s))
    ref = np.zeros((n, n), dtype=np.int32)
    skipped = 0
    for prev, cur in zip(s[:-1], s[1:]):
        if 0 <= prev < n and 0 <= cur < n:
            ref[cur, prev] += 1
        else:
            skipped += 1
    with pytest.warns(zu.LibraryWarning, match=f"^histogram_cond: {skipped} of {len(s) - 1} transitions"):
        assert np.array_equal(zu.histogram_cond(s, n), ref)
    with pytest.warns(zu.LibraryWarning, match="1000 of 1000 symbols are outside the 0 bins"):
        assert zu.histogram(s, -1).shape == (0,)
    with pytest.raises(ValueError, match="int32 range"):
        zu.histogram(np.array([2**40]), 3)
    with pytest.raises(TypeError):
        zu.histogram(np.array([0.5, 1.0]), 3)


def random_chain(n, seed):
    P = np.random.default_rng(seed).uniform(0.05, 1, (n, n))
    return P / P.sum(axis=0)  # columns are the conditional distributions


@pytest.mark.parametrize("n", [2, 3, 8])
def test_markov_stationary_distribution_is_the_eigenvector_of_eigenvalue_one(n):
    P = random_chain(n, n)
    w, v = np.linalg.eig(P)
    pi = np.real(v[:, np.argmin(np.abs(w - 1))])
    pi /= pi.sum()
    d = zu.markov_stationary(P)
    assert np.allclose(d, pi, atol=1e-12)
    rate = -sum(pi[i] * P[j, i] * np.log2(P[j, i]) for i in range(n) for j in range(n))
    assert zu.entropy_markov(P) == pytest.approx(rate, abs=1e-12)


def test_markov_stationary_distribution_of_a_slow_chain_is_the_null_space_of_p_minus_i():
    # Moves in multiples of 2^-17: the columns sum to 1 exactly, and P^128 is
    # still near uniform. P - I is exact too, so the null space its SVD gives
    # is accurate to rounding (np.linalg.eig, with the other eigenvalues this
    # close to 1, is off by some 1e-12).
    u = 2.0**-17
    P = np.array([[1 - 3 * u, 4 * u, u], [u, 1 - 5 * u, 3 * u], [2 * u, u, 1 - 4 * u]])
    pi = scipy.linalg.null_space(P - np.eye(3))[:, 0]
    pi /= pi.sum()
    assert np.allclose(zu.markov_stationary(P), pi, rtol=0, atol=1e-13)
    rate = -sum(pi[i] * P[j, i] * np.log2(P[j, i]) for i in range(3) for j in range(3))
    assert zu.entropy_markov(P) == pytest.approx(rate, rel=1e-12)


def test_markov_warns_for_a_periodic_chain_and_a_matrix_that_is_not_stochastic():
    cycle = np.roll(np.eye(4), 1, axis=0)
    with pytest.warns(zu.LibraryWarning, match="powers of the matrix do not converge"):
        d = zu.markov_stationary(cycle)
    assert np.allclose(d, 0.25, rtol=0, atol=1e-15)
    rows_stochastic = np.array([[0.9, 0.1], [0.5, 0.5]])
    with pytest.warns(zu.LibraryWarning, match="not column-stochastic"):
        zu.markov_stationary(rows_stochastic)


def test_markov_refuses_a_matrix_that_is_not_square_with_the_librarys_message():
    with pytest.raises(ValueError, match="Numbers of columns and rows don't match, return void vector"):
        zu.markov_stationary(np.ones((2, 3)) / 2)
    with pytest.raises(ValueError, match="return NaN"):
        zu.entropy_markov(np.ones((3, 2)) / 3)


def test_generalized_gaussian_pmf_and_fit():
    x = np.arange(-40, 41, dtype=float)
    for scale, shape in [(6.0, 0.8), (10.0, 2.0)]:
        p = zu.gg_pdf(x, scale, shape)
        ref = np.exp(-(np.abs(x) / scale) ** shape)
        assert np.allclose(p, ref / ref.sum(), rtol=1e-12)
        # the fit of an exact law comes back close to it from a start 30 % off
        s, t = zu.gg_fit(p, x, scale * 1.3, shape * 0.7)
        assert zu.kl_distance(p, zu.gg_pdf(x, s, t)) < zu.kl_distance(p, zu.gg_pdf(x, scale * 1.3, shape * 0.7)) / 10


@pytest.mark.parametrize("scale, shape", [(-1.0, 2.0), (6.0, 0.0), (np.nan, 2.0), (6.0, np.inf)])
def test_generalized_gaussian_fit_refuses_a_start_that_is_not_positive_and_finite(scale, shape):
    x = np.arange(-40, 41, dtype=float)
    with pytest.warns(zu.LibraryWarning, match="is not positive and finite"):
        s, t = zu.gg_fit(zu.gg_pdf(x, 6.0, 1.5), x, scale, shape)
    assert np.array_equal([s, t], [scale, shape], equal_nan=True)


def test_kl_distance_matches_scipy():
    rng = np.random.default_rng(2)
    h, q = rng.dirichlet(np.ones(20)), rng.dirichlet(np.ones(20))
    assert zu.kl_distance(h, q) == pytest.approx(scipy.stats.entropy(h, q, base=2), rel=1e-12)
    with pytest.raises(ValueError):
        zu.kl_distance(h, q[:5])
