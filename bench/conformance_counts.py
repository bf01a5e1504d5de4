#!/usr/bin/python3
"""Conformance counts of nubo's readers against the reference pictures of the test data.

Each pair of MANIFEST/reference-pairs.tsv whose files are present is decoded by nubo-cli
(converted to 32-bit TGA, so transparency is kept) and compared with the reference as Python's
imaging library reads it: exact, within the listed tolerance (mean difference per channel), or
different; the bad-file sets must fail cleanly. Prints one line per pair and the counts.
Usage: bench/conformance_counts.py BUILD_DIR [TESTDATA]
Needs python3-pil and python3-numpy.
"""
import itertools
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

build = sys.argv[1]
data = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..", "shared", "testdata")
images = os.path.join(data, "images")
cli = os.path.join(build, "src", "app", "nubo-cli")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")


def local(path):
    return os.path.join(images, path.replace("Tests/images/", "", 1))


def expand(pattern):
    """Expands {a,b} groups; each result is a list of the alternatives chosen."""
    parts = re.split(r"(\{[^}]*\})", pattern)
    groups = [p[1:-1].split(",") if p.startswith("{") else [p] for p in parts]
    return ["".join(c) for c in itertools.product(*groups)]


def decode(path, out):
    r = subprocess.run([cli, "convert", path, out, "--format", "4", "--bits", "32"], env=env,
                       capture_output=True, timeout=60)
    return r.returncode, r.stderr.decode(errors="replace").strip()


def rgba(path):
    im = Image.open(path)
    im.load()
    has_alpha = im.mode in ("RGBA", "LA", "PA") or (im.mode == "P" and "transparency" in im.info)
    return np.asarray(im.convert("RGBA"), dtype=np.int16), has_alpha


def difference(ours, ref, ref_alpha):
    if ours.shape != ref.shape:
        return None
    if not ref_alpha:
        return float(np.abs(ours[..., :3] - ref[..., :3]).mean())
    both_clear = (ours[..., 3] == 0) & (ref[..., 3] == 0)
    d = np.abs(ours - ref)
    d[both_clear] = 0
    return float(d.mean())


counts = {"exact": 0, "within": 0, "differs": 0, "failed": 0, "refused cleanly": 0, "crashed": 0,
          "other scale": 0, "absent": 0}
out = tempfile.mkdtemp()
with open(os.path.join(images, "MANIFEST", "reference-pairs.tsv"), encoding="utf-8") as f:
    for line in f:
        if line.startswith("#") or not line.strip():
            continue
        cols = line.rstrip("\n").split("\t")
        inp, ref, relation = cols[0], cols[1], cols[2]
        if relation in ("must-not-crash", "must-fail-cleanly", "may-load"):
            import glob
            for path in sorted(glob.glob(local(inp))):
                rc, err = decode(path, os.path.join(out, "o.tga"))
                if rc < 0:
                    counts["crashed"] += 1
                    print("crashed", path)
                elif relation != "may-load" and rc != 0:
                    counts["refused cleanly"] += 1
            continue
        tolerance = float(relation.split()[1]) if relation.startswith("similar") else 0.0
        inputs, refs = expand(inp), expand(ref)
        if len(refs) not in (1, len(inputs)):
            # several references for one input: each is a variant that must decode the same
            inputs, refs = [inputs[0]] * len(refs), [local(r) for r in refs]
            refs = [r.replace(images + "/", "Tests/images/") for r in refs]
        for i, path in enumerate(inputs):
            reference = refs[i] if len(refs) > 1 else refs[0]
            # "{same size_mode}" references: the input's name without origin and compression
            if "{same" in reference:
                base = os.path.basename(path)
                reference = os.path.join(os.path.dirname(path), re.sub(r"_(bl|tl)_(raw|rle)\.tga$", ".png", base))
            p, r = local(path), local(reference)
            if "scale2" in reference or "_144" in reference:
                counts["other scale"] += 1  # rendered at twice the resolution: nubo renders at 72 dpi
                continue
            if not (os.path.exists(p) and os.path.exists(r)):
                counts["absent"] += 1
                continue
            o = os.path.join(out, "o.tga")
            rc, err = decode(p, o)
            if rc != 0:
                counts["failed"] += 1
                print("failed ", os.path.relpath(p, images), err)
                continue
            ours, _ = rgba(o)
            theirs, alpha = rgba(r)
            d = difference(ours, theirs, alpha)
            if d == 0.0:
                counts["exact"] += 1
            elif d is not None and d <= tolerance:
                counts["within"] += 1
                print("within ", os.path.relpath(p, images), "mean %.2f <= %s" % (d, tolerance))
            else:
                counts["differs"] += 1
                print("differs", os.path.relpath(p, images), "size" if d is None else "mean %.2f" % d)
print(", ".join("%s %d" % kv for kv in counts.items()))
