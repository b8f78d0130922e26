"""The stub type-checks what the module accepts: mypy on the example and on partial consumers."""

import os
import subprocess
import sys
import textwrap

import pytest

pytest.importorskip("mypy", reason="the type check needs mypy (python3-mypy)")

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("QJT_SOURCE_DIR", os.path.join(HERE, "..", ".."))


def mypy(tmp_path, *files):
    """mypy's findings on "files", with the stub beside the module's sources."""
    env = dict(os.environ, MYPYPATH=os.path.join(SOURCE, "python"))
    run = subprocess.run([sys.executable, "-m", "mypy", "--no-error-summary", "--cache-dir", str(tmp_path / "cache"),
                          *map(str, files)], env=env, capture_output=True, text=True)
    return run.stdout.strip()


def test_the_example_type_checks(tmp_path):
    assert mypy(tmp_path, os.path.join(SOURCE, "examples", "round_trip.py")) == ""


CONSUMERS = """
import qjt

dictionary = qjt.Dictionary.from_json("{}")


class Objects(qjt.Consumer):
    def on_add_object(self, uid: list[int]) -> None:
        print(uid)

    def on_start_transaction(self, client_product: int) -> int:
        return 0


report: qjt.Report = qjt.decode(b"", dictionary, consumer=Objects())
calls, report = qjt.decode(b"", dictionary)


class Untyped(qjt.Consumer):
    def on_modify_object(self, uid):
        pass


qjt.decode(b"", dictionary, consumer=Untyped())
"""


def test_a_partial_consumer_type_checks_and_a_wrong_one_does_not(tmp_path):
    good = tmp_path / "good.py"
    good.write_text(CONSUMERS)
    assert mypy(tmp_path, good) == ""

    bad = tmp_path / "bad.py"
    bad.write_text(textwrap.dedent("""
        import qjt

        class Wrong(qjt.Consumer):
            def on_add_object(self) -> None:
                pass

        count: int = qjt.decode(b"", qjt.Dictionary.from_json("{}"), consumer=Wrong())
        """))
    found = mypy(tmp_path, bad)
    assert 'Signature of "on_add_object" incompatible with supertype "Consumer"' in found
    assert 'Incompatible types in assignment (expression has type "Report", variable has type "int")' in found
