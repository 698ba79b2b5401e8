"""The installed metadata of the package zu for the CMake route (make
install), so that importlib.metadata, pip list and pip uninstall see it as
they see a package pip installed. The metadata are those of pyproject.toml,
the version that of project() in the top CMakeLists.txt, the same sources
setup.py gives setuptools for the pip route.

    dist_info.py metadata <pyproject.toml> <version> <dist-info folder>
        writes METADATA and INSTALLER (at configure time)
    dist_info.py record <site folder> <dist-info name>
        writes RECORD, the list of the installed files with their hashes,
        and removes the dist-info folders of other versions (at install time)
"""
import base64
import hashlib
import os
import shutil
import sys

try:
    import tomllib
except ImportError:  # Python before 3.11
    import tomli as tomllib


def write_metadata(pyproject_path, version, dist_info):
    with open(pyproject_path, "rb") as f:
        project = tomllib.load(f)["project"]
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {version}"]
    if "description" in project:
        lines.append(f"Summary: {project['description']}")
    if "requires-python" in project:
        lines.append(f"Requires-Python: {project['requires-python']}")
    lines += [f"Requires-Dist: {requirement}" for requirement in project.get("dependencies", [])]
    os.makedirs(dist_info, exist_ok=True)
    with open(os.path.join(dist_info, "METADATA"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(dist_info, "INSTALLER"), "w", encoding="utf-8") as f:
        f.write("cmake\n")


def record_line(site, path):
    with open(os.path.join(site, path), "rb") as f:
        data = f.read()
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}"


def write_record(site, dist_info_name):
    name = dist_info_name.split("-")[0]
    for entry in os.listdir(site):
        if entry != dist_info_name and entry.startswith(name + "-") and entry.endswith(".dist-info"):
            shutil.rmtree(os.path.join(site, entry))
    files = []
    for top in (name, dist_info_name):
        for folder, subfolders, names in os.walk(os.path.join(site, top)):
            subfolders[:] = [s for s in subfolders if s != "__pycache__"]
            files += [os.path.relpath(os.path.join(folder, n), site) for n in names]
    record = os.path.join(dist_info_name, "RECORD")
    lines = [record_line(site, path) for path in sorted(files) if path != record]
    with open(os.path.join(site, record), "w", encoding="utf-8") as f:
        f.write("\n".join(lines + [f"{record},,"]) + "\n")


if __name__ == "__main__":
    command, *arguments = sys.argv[1:]
    {"metadata": write_metadata, "record": write_record}[command](*arguments)
