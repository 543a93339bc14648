#!/usr/bin/python3
"""Turns a model-config.json into the application's ES module of the pinned speech model.

    /usr/bin/python3 write_model_config.py MODEL_CONFIG.json REPOSITORY_URL OUT.js
"""

import json
import re
import sys

IDS = ["pass", "engine", "fbank", "passes", "spm", "pre", "post", "decoder"]


def main():
    source, repository, out = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        config = json.load(f)
    files = config["files"]
    if [f["id"] for f in files] != IDS:
        sys.exit(f"{source}: files must be, in order: {', '.join(IDS)}")
    if not re.fullmatch(r"[0-9a-f]{40}", config["revision"]):
        sys.exit(f"{source}: revision must be 40 lower-case hex digits")
    for f in files:
        if not re.fullmatch(r"[0-9a-f]{64}", f["sha"]) or not isinstance(f["size"], int):
            sys.exit(f"{source}: {f['path']} needs a size and a 64-digit lower-case sha")
    if not repository.endswith("/"):
        repository += "/"
    pinned = {
        "model": config["model"],
        "repository": repository,
        "revision": config["revision"],
        "files": [{k: f[k] for k in ("id", "path", "size", "sha")} for f in files],
    }
    # The generated stand-in's marker; the real model's configuration has none.
    if config.get("test") is True:
        pinned["test"] = True
    with open(out, "w", encoding="utf-8") as f:
        f.write("// The pinned speech model, written by the build from its model configuration.\n")
        f.write(f"export const MODEL_CONFIG = {json.dumps(pinned, indent=2, ensure_ascii=False)};\n")


if __name__ == "__main__":
    main()
