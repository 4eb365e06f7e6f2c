"""Chains of effects over many image files, on a Dask cluster or one file at a time.

Each file is read, processed and written by one task on a worker: the files never travel
through the client. The worker does what `photofx apply` does with a file, with the tool's own
code: the same readers and writers, the same chain code, the same rules for the metadata kept
(EXIF, GPS, thumbnail, ICC, XMP, IPTC), so an output is the tool's file byte for byte. The picture
is decoded into one buffer, edited there and encoded from it.
"""

import multiprocessing
import os
import sys
import time
from typing import NamedTuple, Optional

from . import _catalog
from . import _photofx as _ext

_FORMATS = (".png", ".jpg", ".jpeg", ".webp", ".tif", ".tiff")
_NAMES = ", ".join(_FORMATS)


class FileResult(NamedTuple):
    """What became of one input: `error` is None when its output was written."""

    input: str
    output: str
    error: Optional[str]


# ---- Steps ------------------------------------------------------------------------------------


def _word(value):
    if isinstance(value, bool):
        return "on" if value else "off"
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, (tuple, list)):
        return ",".join(str(int(v)) for v in value)
    return os.fspath(value) if isinstance(value, os.PathLike) else str(value)


def chain_words(steps):
    """The words of a chain: from the tool's syntax ("brightness --level 13 , contrast") or from
    a list of steps, each an effect name or (effect, {param: value})."""
    words = _ext.split_words(steps) if isinstance(steps, str) else []
    for step in [] if isinstance(steps, str) else steps:
        name, params = (step, {}) if isinstance(step, str) else step
        effect = _catalog.BY_NAME.get(name)
        if effect is None:
            raise ValueError(f"unknown effect {name!r} (photofx.effects() lists them)")
        if words:
            words.append(",")
        words.append(effect.name)
        for key, value in dict(params).items():
            if key == "mask" and not isinstance(value, (str, os.PathLike)):
                raise TypeError(
                    f"{effect.function}: a batch step's mask is an image file's name, "
                    f"not {type(value).__name__}"
                )
            p = effect.param(key)
            option = p.option if p is not None else key
            words += ["--" + option, _word(value)]
    _ext.check_chain(words)
    return words


def _mask_files(words):
    """The mask file each step names (None: none), resolved as the tool resolves it: against the
    working directory of the process given the chain, not the worker's."""
    return [None if p is None else os.path.abspath(p) for p in _ext.mask_paths(words)]


# ---- One file -----------------------------------------------------------------------------------


def _keep_list(keep, strip):
    """What the outputs keep, as the tool's --keep takes it: keep=None and strip=False keep
    everything, as the tool does by default."""
    if strip and keep is not None:
        raise ValueError("strip leaves everything out and keep says what stays: give one")
    if strip:
        return "none"
    if keep is None:
        return "all"
    if not isinstance(keep, str):
        if any(not isinstance(k, str) for k in keep):
            raise TypeError(f"keep takes words such as 'exif', not {keep!r}")
        keep = ",".join(keep)
    _ext.check_keep(keep)
    return keep


def _task(input, output, words, masks, max_pixels, keep, auto_orient):
    """A worker's task: None, or why the file failed (naming the file)."""
    try:
        _ext.edit_file(words, input, output, masks, max_pixels, keep, auto_orient)
        return None
    except MemoryError:
        return f"{input}: out of memory"
    except OSError as e:
        return f"{e.filename}: {e.strerror}" if e.filename else str(e)
    except ValueError as e:  # the message names the file
        return str(e)
    except Exception as e:  # every failure is the file's, reported without stopping the batch
        return f"{input}: {e}"


def _file_id(path):
    try:
        st = os.stat(path)
    except OSError:
        return None
    return (st.st_dev, st.st_ino)


def _never_over_inputs(inputs, outputs):
    """An out_dir that holds the inputs would have the originals replaced by their edits: refused,
    as the tool refuses to write over its inputs."""
    ids = {}
    for i in inputs:
        ids.setdefault(_file_id(i), i)
    ids.pop(None, None)
    for out in outputs:
        source = ids.get(_file_id(out))
        if source is not None:
            raise ValueError(
                f"{out} would be written over {source}, which the batch reads: "
                "choose another out_dir"
            )


def _output_path(input, out_dir):
    output = os.path.join(os.fspath(out_dir), os.path.basename(os.fspath(input)))
    if os.path.splitext(output)[1].lower() not in _FORMATS:
        raise ValueError(f"{output}: unknown image format (use {_NAMES})")
    return output


def apply_file(
    input, output, steps, *, max_pixels=_ext.MAX_PIXELS, keep=None, strip=False, auto_orient=False
):
    """Reads `input`, runs the chain `steps` and writes `output` (its format from its name), as
    each worker of `batch` does; the options are batch's. Raises ValueError when the file cannot
    be read or processed, and OSError when it does not open or the output cannot be written."""
    output = os.fspath(output)
    if os.path.splitext(output)[1].lower() not in _FORMATS:
        raise ValueError(f"{output}: unknown image format (use {_NAMES})")
    words = chain_words(steps)
    _ext.edit_file(
        words,
        os.fspath(input),
        output,
        _mask_files(words),
        max_pixels,
        _keep_list(keep, strip),
        bool(auto_orient),
    )


# ---- Many files -------------------------------------------------------------------------------


def _bar(done, total, stream):
    width = 30
    filled = width * done // max(total, 1)
    stream.write(f"\rphotofx: [{'#' * filled}{'.' * (width - filled)}] {done}/{total} files")
    stream.flush()


def batch(
    inputs,
    steps,
    out_dir,
    client=None,
    *,
    workers=None,
    max_pixels=_ext.MAX_PIXELS,
    progress=None,
    timeout=None,
    keep=None,
    strip=False,
    auto_orient=False,
):
    """Applies a chain of steps to every file of `inputs`, writing each to `out_dir` under its
    own name, with dask.distributed.

    steps: the tool's chain syntax ("brightness --level 13 , vintage --rect 0,0,300,200") or a
        list of steps, each an effect name or (effect, {param: value}). A step's mask file
        (--mask FILE, or mask="FILE") is read on the workers, a relative name resolved against
        this process's working directory, as the tool resolves it.
    client: None starts a LocalCluster of `workers` processes (default: one per CPU) for this
        batch; a distributed.Client, or a scheduler's address, runs on that cluster.
    max_pixels: larger files are refused (the tool's limit by default).
    progress: a progress bar of files done on stderr (default: when stderr is a terminal).
    timeout: seconds after which files not yet done are reported as failed.
    keep: what of each input's metadata its output keeps, as the tool's --keep: "exif,icc" or
        ("exif", "icc"), from exif, gps, thumbnail, icc, xmp, iptc, all, none. Default: all.
    strip: keep none of it (the tool's --strip).
    auto_orient: turn the pixels upright by the EXIF orientation (the tool's --auto-orient).

    Returns one FileResult per input, in order. A file that cannot be read, processed or written
    is reported in its result and the others are still done; an existing output is replaced. A
    bad chain or option, an output name without a known format, or an output that would be
    written over an input or a mask raises ValueError before anything starts.
    """
    from distributed import Client, LocalCluster, wait

    words = chain_words(steps)
    masks = _mask_files(words)
    keep = _keep_list(keep, strip)
    auto_orient = bool(auto_orient)
    inputs = [os.fspath(i) for i in inputs]
    outputs = [_output_path(i, out_dir) for i in inputs]
    seen = set()
    for out in outputs:
        if out in seen:
            raise ValueError(f"two inputs would both be written to {out}")
        seen.add(out)
    _never_over_inputs(inputs + [m for m in masks if m is not None], outputs)
    os.makedirs(out_dir, exist_ok=True)
    show = sys.stderr.isatty() if progress is None else progress

    owned = []
    if client is None:
        if getattr(multiprocessing.current_process(), "_inheriting", False):
            # A worker process starting up re-runs the main script: starting a cluster again
            # there would never end.
            raise RuntimeError(
                "photofx.batch started a worker that called photofx.batch again: call it under "
                "if __name__ == '__main__': in the main script"
            )
        cluster = LocalCluster(
            n_workers=workers or os.cpu_count() or 1,
            threads_per_worker=1,
            processes=True,
            dashboard_address=None,
        )
        owned.append(cluster)
        client = Client(cluster)
        owned.append(client)
    elif isinstance(client, str):
        client = Client(client)
        owned.append(client)
    try:
        futures = [
            client.submit(_task, i, o, words, masks, max_pixels, keep, auto_orient, pure=False)
            for i, o in zip(inputs, outputs)
        ]
        errors = {}
        pending = set(futures)
        deadline = None if timeout is None else time.monotonic() + timeout
        if show:
            _bar(0, len(futures), sys.stderr)
        while pending:
            wait_for = 0.5 if deadline is None else min(0.5, deadline - time.monotonic())
            if wait_for <= 0:
                break
            try:
                done, pending = wait(pending, timeout=wait_for, return_when="FIRST_COMPLETED")
            except TimeoutError:  # nothing finished in this interval
                continue
            for f in done:
                try:
                    errors[f.key] = f.result()
                except Exception as e:  # the worker itself failed
                    errors[f.key] = f"worker failed: {e}"
            if show:
                _bar(len(futures) - len(pending), len(futures), sys.stderr)
        for f in pending:
            f.cancel()
            errors[f.key] = f"not done within {timeout} seconds"
        if show:
            sys.stderr.write("\n")
        return [
            FileResult(i, o, errors[f.key])
            for i, o, f in zip(inputs, outputs, futures)
        ]
    finally:
        for thing in reversed(owned):
            thing.close()
