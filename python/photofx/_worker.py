"""photofx-worker: a Dask worker whose processes have photofx, for ``photofx.batch`` on a cluster.

    photofx-worker tcp://scheduler:8786 [any option of Dask's worker]

This is Dask's own worker (``distributed.cli.dask_worker``) started by the interpreter photofx is
installed in, so that its processes import photofx as the tasks need; the same as
``python -m distributed.cli.dask_worker`` with that interpreter. Debian's ``dask worker`` runs the
system interpreter, which does not see a virtual environment's packages.
"""

import sys


def main(argv=None):
    # Imported first, so that a package that does not load stops the worker here, once, rather
    # than failing every file sent to it.
    import photofx  # noqa: F401
    from distributed.cli.dask_worker import main as worker

    return worker(args=sys.argv[1:] if argv is None else argv, prog_name="photofx-worker")


if __name__ == "__main__":  # pragma: no cover
    sys.exit(main())
