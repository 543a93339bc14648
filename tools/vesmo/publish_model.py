#!/usr/bin/python3
"""Publishes a model inside the built application tree, in the model host's repository layout,
so that the app downloads it from wherever it is served (velora-server, the desktop host):

    /usr/bin/python3 publish_model.py MODEL_CONFIG.json UI_DIR REPOSITORY

REPOSITORY is relative to UI_DIR and ends with a slash ("models/vesmo-small/"). The files, found
beside MODEL_CONFIG.json, are checked against its sizes and digests and copied to
UI_DIR/REPOSITORY/resolve/REVISION/PATH; other revisions published there before are removed.
The model configuration is copied last, to UI_DIR/REPOSITORY/model-config.json.
"""

import hashlib
import json
import os
import shutil
import sys


def inside(root, relative):
    """The absolute path of `relative` under `root`, refusing anything that leaves it."""
    target = os.path.realpath(os.path.join(root, relative))
    if os.path.commonpath([os.path.realpath(root), target]) != os.path.realpath(root):
        sys.exit(f"publish_model: {relative} leaves {root}")
    return target


def same_file(a, b):
    if not os.path.exists(b) or os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def main():
    source, ui_dir, repository = sys.argv[1:4]
    if "://" in repository or repository.startswith("/") or not repository.endswith("/"):
        sys.exit(f"publish_model: {repository!r} must be a relative folder ending with a slash")
    with open(source, encoding="utf-8") as f:
        config = json.load(f)
    model_dir = os.path.dirname(os.path.abspath(source))
    repo_dir = inside(ui_dir, repository)
    resolve_dir = os.path.join(repo_dir, "resolve")
    revision_dir = inside(resolve_dir, config["revision"])

    for entry in config["files"]:
        origin = inside(model_dir, entry["path"])
        with open(origin, "rb") as f:
            data = f.read()
        if len(data) != entry["size"] or hashlib.sha256(data).hexdigest() != entry["sha"]:
            sys.exit(f"publish_model: {origin} does not match {source}")
        target = inside(revision_dir, entry["path"])
        if not same_file(origin, target):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(origin, target)

    for name in os.listdir(resolve_dir):
        if name != config["revision"]:
            shutil.rmtree(os.path.join(resolve_dir, name))
    shutil.copyfile(source, os.path.join(repo_dir, "model-config.json"))


if __name__ == "__main__":
    main()
