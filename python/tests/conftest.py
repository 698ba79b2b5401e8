import os
import pathlib

import pytest


@pytest.fixture(scope="session")
def source_dir():
    return pathlib.Path(os.environ.get("ZU_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))


@pytest.fixture(scope="session")
def random_stream():
    """The C reference program that prints the library's random streams."""
    path = os.environ.get("ZU_RANDOM_STREAM")
    if not path or not os.access(path, os.X_OK):
        pytest.fail("ZU_RANDOM_STREAM must name the built random_stream program")
    return path
