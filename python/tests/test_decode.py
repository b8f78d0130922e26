"""Decoding into dicts and into consumer objects; reports, texts, filters and references."""

import gc
import re
import sys
import threading
import tracemalloc

import pytest

import qjt
from conftest import DICTIONARY_JSON, STREAM, delivered


def test_round_trip_delivers_every_call_as_sent(dictionary):
    message = qjt.encode(STREAM)[0]
    snapshot = bytearray(message)
    calls, report = qjt.decode(message, dictionary)
    assert calls == delivered(STREAM)
    assert report.result == 0 and report.ok
    assert message == snapshot  # decoded from a copy: the caller's bytes stay scrambled
    # The NUL that ends each message of a tool's file ends the text.
    assert qjt.decode(message + b"\0", dictionary)[0] == calls
    # Encoding what was delivered (consumer names read as producer calls) gives the same bytes.
    again = [dict(c, call=c["call"][2:]) for c in calls]
    assert qjt.encode(again, plain=True) == qjt.encode(STREAM, plain=True)


class Recorder:
    """A consumer with every method, recording each call as the dict decode() would give."""

    def __init__(self, refuse=False):
        self.calls = []
        self.refuse = refuse

    def __getattr__(self, name):
        if not name.startswith("on_"):
            raise AttributeError(name)
        camel = "On" + "".join(part.capitalize() for part in name[3:].split("_"))
        camel = {"OnSetAttributeUid": "OnSetAttributeUID", "OnSetAttributeDmeasure": "OnSetAttributeDMeasure",
                 "OnSetAttributeDateTime": "OnSetAttributeDateTime"}.get(camel, camel)

        def method(*args):
            self.calls.append((camel, args))
            return 1 if self.refuse and camel == "OnStartTransaction" else None
        return method


def test_a_message_scrambled_with_another_table_decodes_with_that_table(dictionary):
    table = [(i * 37 + 11) % 65536 for i in range(256)]
    message = qjt.encode(STREAM, table=table)[0]
    assert qjt.decode(message, dictionary, table=table)[0] == delivered(STREAM)
    assert qjt.decode_report(message, dictionary, table=table).ok
    assert not qjt.decode_report(message, dictionary).ok


def test_consumer_object_sees_the_same_calls_as_the_list(dictionary):
    message = qjt.encode(STREAM)[0]
    calls, _ = qjt.decode(message, dictionary)
    recorder = Recorder()
    report = qjt.decode(message, dictionary, consumer=recorder)
    assert report.ok
    assert recorder.calls == [(c["call"], tuple(v for k, v in c.items() if k != "call")) for c in calls]


def test_missing_methods_are_ignored_and_a_refusal_stops_the_transaction(dictionary):
    message = qjt.encode(STREAM)[0]

    class OnlyObjects:
        def __init__(self):
            self.uids = []

        def on_add_object(self, uid):
            self.uids.append(uid)

        def on_modify_object(self, uid):
            self.uids.append(uid)

    only = OnlyObjects()
    assert qjt.decode(message, dictionary, consumer=only).ok
    assert only.uids == [[1000, 2**64 - 1], [1001, 7]]

    refusing = Recorder(refuse=True)
    report = qjt.decode(message, dictionary, consumer=refusing)
    assert report.result == 1
    assert refusing.calls == [("OnStartTransaction", (65535,))]


def test_a_consumer_class_overrides_only_the_calls_it_needs(dictionary):
    message = qjt.encode(STREAM)[0]

    class Objects(qjt.Consumer):
        def __init__(self):
            self.uids = []

        def on_add_object(self, uid):
            self.uids.append(uid)

    objects = Objects()
    assert qjt.decode(message, dictionary, consumer=objects).ok
    assert objects.uids == [[1000, 2**64 - 1]]
    # The base's methods do nothing and take the fields of their call.
    assert qjt.Consumer().on_start_command(1, 2) is None and qjt.Consumer().on_end_command() is None


@pytest.mark.parametrize("methods, unknown", [
    ({"on_add_objekt": lambda self, uid: None}, "on_add_objekt (did you mean on_add_object?)"),
    ({"on_add_object": lambda self, uid: None, "on_nothing_like_it": lambda self: None}, "on_nothing_like_it "),
    ({"on_add_objekt": lambda self, uid: None, "qjt_allow_unknown_methods": True}, None),
    ({"on_count": 0, "on_add_object": lambda self, uid: None}, None),  # not a method
])
def test_an_unknown_on_method_is_a_type_error_unless_allowed(dictionary, methods, unknown):
    message = qjt.encode(STREAM)[0]
    for base in (object, qjt.Consumer):
        consumer = type("Misspelt", (base,), methods)()
        if unknown is None:
            assert qjt.decode(message, dictionary, consumer=consumer).ok
        else:
            with pytest.raises(TypeError, match="^the consumer's " + re.escape(unknown)):
                qjt.decode(message, dictionary, consumer=consumer)


def test_an_unknown_method_of_the_instance_is_found_after_its_class_was_clean(dictionary):
    message = qjt.encode(STREAM)[0]

    class Clean(qjt.Consumer):
        def on_add_object(self, uid):
            pass

    assert qjt.decode(message, dictionary, consumer=Clean()).ok  # the class is now known clean
    patched = Clean()
    patched.on_modify_objekt = lambda uid: None
    with pytest.raises(TypeError, match="on_modify_objekt .did you mean on_modify_object"):
        qjt.decode(message, dictionary, consumer=patched)
    assert qjt.decode(message, dictionary, consumer=Clean()).ok


@pytest.mark.parametrize("answer, refused", [
    (None, False), (0, False), (False, False), (1, True), (True, True), (-1, True), (2**70, True),
    ("refuse?", TypeError), (1.0, TypeError), ([], TypeError),
])
def test_on_start_transaction_returns_an_int_or_none(dictionary, answer, refused):
    message = qjt.encode(STREAM)[0]
    seen = []

    class Answering(qjt.Consumer):
        def on_start_transaction(self, client_product):
            return answer

        def on_add_object(self, uid):
            seen.append(uid)

    if refused is TypeError:
        with pytest.raises(TypeError, match=r"on_start_transaction must return an int .* or None, not " +
                           re.escape(repr(answer))):
            qjt.decode(message, dictionary, consumer=Answering())
        assert seen == []
    else:
        report = qjt.decode(message, dictionary, consumer=Answering())
        assert (report.fault == "refused", len(seen)) == ((True, 0) if refused else (False, 1))


def test_an_exception_in_the_consumer_stops_delivery_and_is_raised(dictionary):
    message = qjt.encode(STREAM)[0]
    seen = []

    class Failing:
        def on_add_object(self, uid):
            raise RuntimeError("consumer broke")

        def on_set_attribute_string(self, attribute, value):
            seen.append(attribute)

    with pytest.raises(RuntimeError, match="consumer broke"):
        qjt.decode(message, dictionary, consumer=Failing())
    assert seen == []


def test_a_message_fault_is_the_report_not_an_exception(dictionary):
    plain = qjt.encode(STREAM, plain=True)[0]
    cut = qjt.scramble(plain[:70] + b"}")  # inside the first object's values
    calls, report = qjt.decode(cut, dictionary)
    assert (report.result, report.ok, report.fault, report.offset) == (1, False, "text_ends", 71)
    assert (report.record, report.object, report.calls) == ("object", [1000, 2**64 - 1], len(calls))
    assert str(report) == "fault at byte 71: the text ends inside object (1000, 18446744073709551615); " \
                          "9 calls delivered"
    assert repr(report) == f"<qjt.Report {report}>"
    assert calls[:3] == delivered(STREAM)[:3]
    assert str(qjt.decode_report(cut, dictionary)) == str(report)
    assert qjt.decode(b"", dictionary)[1].fault == "too_short"
    # Clean only: a message with a fault delivers nothing, a clean one all.
    calls, report = qjt.decode(cut, dictionary, clean_only=True)
    assert (calls, report.result, report.fault) == ([], 1, "text_ends")
    assert qjt.decode(qjt.encode(STREAM)[0], dictionary, clean_only=True)[0] == delivered(STREAM)
    recorder = Recorder()
    assert qjt.decode(cut, dictionary, consumer=recorder, clean_only=True).result == 1 and recorder.calls == []


def test_a_value_without_a_kind_is_counted_and_clean_only_refuses_it(dictionary):
    stream = STREAM[:3] + [{"call": "SetAttributeLong", "attribute": 1500, "value": 1}] + STREAM[-2:]
    stream.insert(-2, {"call": "EndObjectUpdate"})
    message = qjt.encode(stream)[0]
    calls, report = qjt.decode(message, dictionary)
    assert report.ok and (report.no_kind_dropped, report.first_no_kind_attribute) == (1, 1500)
    assert "attribute 1500 has no kind in the dictionary" in str(report)
    assert qjt.decode(message, dictionary, clean_only=True)[0] == []
    assert not qjt.decode_report(message, dictionary, clean_only=True).ok


def test_texts_utf8_latin1_or_bytes(dictionary):
    stream = [STREAM[0], STREAM[1], STREAM[2],
              {"call": "SetAttributeString", "attribute": 1000, "value": b"ok \xff\xfe"},
              {"call": "EndObjectUpdate"}, {"call": "EndCommand"}, {"call": "EndTransaction"}]
    message = qjt.encode(stream)[0]
    with pytest.raises(UnicodeDecodeError) as error:
        qjt.decode(message, dictionary)
    assert error.value.start == 3
    assert "attribute 1000 in call 3 (OnSetAttributeString)" in str(error.value)
    assert "texts='latin1'" in str(error.value)
    assert qjt.decode(message, dictionary, texts="latin1")[0][3]["value"] == "ok \u00ff\u00fe"
    assert qjt.decode(message, dictionary, texts="bytes")[0][3]["value"] == b"ok \xff\xfe"
    # latin1 spells every byte string once: encoding the decoded str gives the same message.
    latin = qjt.decode(message, dictionary, texts="latin1")[0]
    assert qjt.encode([dict(c, call=c["call"][2:]) for c in latin], plain=True, texts="latin1") == \
        qjt.encode(stream, plain=True)


@pytest.mark.parametrize("text, message, only_drops", [
    ('{"domains": [', r"line 1, column \d+: syntax error", False),
    ('{"domains": [{"name": "a", "prefix": "A", "attributes": [{"name": "x", "type": "pointy"}]}]}',
     r'field "domains\[0\].attributes\[0\]": .*"pointy", which names no kind; its values are dropped', True),
    ('{"domains": [{"name": "a", "prefix": "A", "objects": [{"name": "O", "attributes": ["nope"]}]}]}',
     r'domains\[0\].objects\[0\].attributes\[0\]', False),
])
def test_bad_dictionary_raises_with_its_problems(text, message, only_drops):
    with pytest.raises(ValueError, match=message):
        qjt.Dictionary.from_json(text)
    # allow_drops=True loads it only when its problems drop values and no more.
    if only_drops:
        [problem] = qjt.Dictionary.from_json(text, allow_drops=True).check()
        assert (problem.kind, problem.drops_values) == ("unknown type", True)
    else:
        with pytest.raises(ValueError, match=message):
            qjt.Dictionary.from_json(text, allow_drops=True)


def test_allowing_drops_decodes_all_but_the_dropped_values(tmp_path):
    # Cable's attribute 1001 has a type of a newer version.
    newer = DICTIONARY_JSON.replace('{"name": "Code", "type": "char"}', '{"name": "Code", "type": "QJT_Volume"}')
    path = tmp_path / "newer.json"
    path.write_text(newer)
    with pytest.raises(ValueError, match="QJT_Volume"):
        qjt.Dictionary.load(str(path))
    allowing = qjt.Dictionary.load(str(path), allow_drops=True)
    message = qjt.encode(STREAM)[0]
    calls, report = qjt.decode(message, allowing)
    assert calls == [c for c in delivered(STREAM) if c.get("attribute") != 1001]
    assert report.ok and (report.no_kind_dropped, report.first_no_kind_attribute) == (1, 1001)
    assert qjt.decode(message, allowing, clean_only=True)[0] == []  # a dropped value is not clean


def test_dictionary_load_check_and_listing(tmp_path, dictionary):
    path = tmp_path / "dictionary.json"
    path.write_text(DICTIONARY_JSON)
    loaded = qjt.Dictionary.load(str(path))
    assert loaded.listing() == dictionary.listing()
    assert "1000 Object: Cable" in loaded.listing() and "Attribute: Bearing" in loaded.listing()
    assert loaded.check() == [] or all(not p.drops_values for p in loaded.check())
    with pytest.raises(OSError):
        qjt.Dictionary.load(str(tmp_path / "missing.json"))
    warned = qjt.Dictionary.from_json(
        '{"domains": [{"name": "a", "prefix": "A", "attributes": [{"name": "x", "type": "long"},'
        ' {"name": "x", "type": "short"}]}]}')
    [problem] = warned.check()
    assert (problem.kind, problem.drops_values, problem.domain, problem.name) == ("duplicate name", False, 0, "x")
    assert "both named \"x\"" in str(problem)


def test_filter_lets_pass_only_what_it_allows(dictionary):
    message = qjt.encode(STREAM)[0]
    only_poles = qjt.Filter(dictionary, ["Pole"])
    calls, report = qjt.decode(message, dictionary, filter=only_poles)
    assert report.ok
    objects = [c for c in calls if c["call"] in ("OnAddObject", "OnModifyObject", "OnDeleteObject")]
    assert objects == [{"call": "OnModifyObject", "uid": [1001, 7]}, {"call": "OnDeleteObject", "uid": [1001, 8]}]

    labels = qjt.Filter(dictionary, attributes={"Cable": ["Label", 1003]})
    names = [c["attribute"] for c in qjt.decode(message, dictionary, filter=labels)[0] if "attribute" in c]
    assert names == [1000, 1003]
    assert "1003 Attribute: Length" in labels.listing()


def test_filter_from_json_chooses_as_the_constructor_does(dictionary, tmp_path):
    text = '{"objects": ["Pole", {"type": "Cable", "attributes": ["Label", 1003]}]}'
    assert qjt.Filter.from_json(dictionary, text).listing() == \
        qjt.Filter(dictionary, ["Pole"], attributes={"Cable": ["Label", 1003]}).listing()
    path = tmp_path / "filter.json"
    path.write_text(text)
    assert qjt.Filter.load(dictionary, str(path)).listing() == qjt.Filter.from_json(dictionary, text).listing()
    with pytest.raises(ValueError, match=r'field "objects\[1\].attributes\[0\]".*Colour'):
        qjt.Filter.from_json(dictionary, '{"objects": ["Pole", {"type": "Cable", "attributes": ["Colour"]}]}')


def test_a_str_where_names_are_listed_is_one_name(dictionary):
    assert qjt.Filter(dictionary, "Pole").listing() == qjt.Filter(dictionary, ["Pole"]).listing()
    assert qjt.Filter(dictionary, attributes={"Cable": "Label"}).listing() == \
        qjt.Filter(dictionary, attributes={"Cable": ["Label"]}).listing()
    assert qjt.Filter(dictionary, domain_attributes={"Network": "Label"}).listing() == \
        qjt.Filter(dictionary, domain_attributes={"Network": ["Label"]}).listing()


@pytest.mark.parametrize("entry, error, named", [
    (2**70, KeyError, "no entry numbered 1180591620717411303424"),
    (-2**70, KeyError, "no entry numbered -1180591620717411303424"),
    (2**31, KeyError, "no entry numbered 2147483648"),
    (None, TypeError, "not None"),
    (1.5, TypeError, "not 1.5"),
    (True, TypeError, "not True"),
])
def test_an_entry_that_is_no_entry_is_named_in_the_error(dictionary, entry, error, named):
    for make in (lambda: qjt.Filter(dictionary, [entry]), lambda: qjt.Filter(dictionary, attributes={entry: []}),
                 lambda: qjt.Filter(dictionary, attributes={"Cable": [entry]})):
        with pytest.raises(error, match=re.escape(named)):
            make()


def test_filter_names_unknown_entries_with_key_error(dictionary):
    with pytest.raises(KeyError, match='object type "Poles" is not in the dictionary'):
        qjt.Filter(dictionary, ["Poles"])
    with pytest.raises(KeyError, match="1500"):
        qjt.Filter(dictionary, [1500])
    with pytest.raises(KeyError, match="Colour"):
        qjt.Filter(dictionary, attributes={"Cable": ["Colour"]})
    with pytest.raises(TypeError, match="filter must be a qjt.Filter or None, not \\['Pole'\\]"):
        qjt.decode(qjt.encode(STREAM)[0], dictionary, filter=["Pole"])
    other = qjt.Dictionary.from_json(DICTIONARY_JSON)
    with pytest.raises(ValueError, match="another dictionary"):
        qjt.decode(qjt.encode(STREAM)[0], other, filter=qjt.Filter(dictionary, ["Pole"]))


def test_many_decodes_leak_no_references(dictionary):
    message = qjt.encode(STREAM)[0]
    consumer = Recorder()

    def round():
        for _ in range(200):
            qjt.decode(message, dictionary)
            consumer.calls.clear()
            qjt.decode(message, dictionary, consumer=consumer)
            qjt.decode_report(message, dictionary)

    round()  # warm up: interned names, caches
    gc.collect()
    counts = (sys.getrefcount(message), sys.getrefcount(dictionary), sys.getrefcount(consumer),
              sys.getrefcount("OnAddObject"), sys.getrefcount("uid"))
    objects = len(gc.get_objects())
    tracemalloc.start()
    before = tracemalloc.get_traced_memory()[0]
    round()
    gc.collect()
    after = tracemalloc.get_traced_memory()[0]
    tracemalloc.stop()
    assert (sys.getrefcount(message), sys.getrefcount(dictionary), sys.getrefcount(consumer),
            sys.getrefcount("OnAddObject"), sys.getrefcount("uid")) == counts
    assert len(gc.get_objects()) <= objects + 10
    assert after - before < 64 * 1024


def test_threads_decode_at_once(dictionary):
    message = qjt.encode(STREAM)[0]
    expected = qjt.decode(message, dictionary)[0]
    failures = []

    def work():
        for _ in range(100):
            if qjt.decode(message, dictionary)[0] != expected or not qjt.decode_report(message, dictionary).ok:
                failures.append(1)

    threads = [threading.Thread(target=work) for _ in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []
