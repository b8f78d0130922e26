"""Encode, decode, inspect and filter qjt messages.

Records are dicts of the stream schema of the qjt command-line tool, the same
objects as its JSON Lines: {"call": "AddObject", "uid": [1003, 5000]}.
Messages are bytes.
"""

from types import TracebackType
from typing import Any, ClassVar, Iterable, Literal, Mapping, Optional, Sequence, Tuple, Type, Union, overload

__version__: str
"""The version of the qjt project the module was built from."""

Record = Mapping[str, Any]
"""One call: {"call": name, ...its fields} (see the tool's stream format)."""
Text = Union[str, bytes]
Uid = Sequence[int]
"""[type, id]: the object type number (short) and the id (unsigned 64-bit)."""
Point = Sequence[int]
Geometry = Mapping[str, Any]
"""{"type": "path" | "closed" | "filled", "layer": int, "width": int,
"outline": [vertex, ...] | None, "holes": [[vertex, ...], ...]}, a vertex
[x, y] or [x, y, centreX, centreY, radius]."""
TextMode = Literal["utf-8", "utf8", "latin1", "latin-1"]
Table = Sequence[int]
"""256 integers 0..65535 in place of the default scramble table."""
Keys = Tuple[int, int, int]
"""Scrambling keys (first, second, period) in place of keys from the clock,
so that the same records give the same bytes on every run: for tests and
golden files (the keys travel in the message either way). first and second
are 0..254 and period 2..254; first is not 67, second not 123, period not
125."""

def scramble(plain: bytes, *, table: Optional[Table] = None, keys: Optional[Keys] = None) -> bytes:
    """Scrambles a plain message text into its wire form.

    The keys are drawn anew from the clock, as the encoder does, unless keys
    gives them; texts shorter than 3 bytes come back unchanged. With keys,
    only a plain message (it begins "C{" and ends "}") is scrambled; anything
    else raises ValueError. A last NUL is left out; any other NUL raises
    ValueError.
    """

def unscramble(message: bytes, *, table: Optional[Table] = None) -> bytes:
    """The plain text of a scrambled message (it begins "C{").

    Any text of 3 or more bytes is unscrambled as if it were a message; shorter
    ones come back unchanged. A last NUL is left out; any other NUL raises
    ValueError.
    """

def encode(records: Iterable[Record], *, table: Optional[Table] = None, plain: bool = False,
           texts: TextMode = "utf-8", dictionary: Optional["Dictionary"] = None,
           keys: Optional[Keys] = None) -> list[bytes]:
    """Encodes records into messages, one per EndTransaction.

    records: an iterable of dicts of the stream schema.
    table, plain, texts, dictionary, keys: as for Encoder.
    Raises ValueError naming the first bad or refused record's index, its
    call and the field or the reason (as the tool names its line), or the
    record that began a transaction the records do not end.
    """

def trace(records: Iterable[Record], *, texts: TextMode = "utf-8") -> str:
    """The producer-side trace of a stream of records, as the tool's trace gives it."""

class Encoder:
    """Encodes a stream incrementally.

    Drive it with call(record) or with one method per producer call; finish()
    gives the message of the transaction ended since the last finish().

        with qjt.Encoder() as encoder:
            encoder.start_transaction(7)
            encoder.call({"call": "EndTransaction"})
            message = encoder.finish()

    One thread at a time per encoder; encoders on different threads are
    independent.
    """

    def __init__(self, *, table: Optional[Table] = None, plain: bool = False,
                 texts: TextMode = "utf-8", dictionary: Optional["Dictionary"] = None,
                 keys: Optional[Keys] = None) -> None:
        """A new encoder.

        table: 256 integers in place of the default scramble table.
        plain: give plain message texts instead of scrambled ones.
        texts: how str values become bytes, "utf-8" or "latin1" (bytes values
            are used as they are); a text holding a NUL is refused.
        keys: scramble every message with these keys (see Keys) instead of
            keys from the clock, for reproducible messages; not with plain.
        dictionary: the consumer's; when given, also refuse a setter not of
            its attribute's kind, an attribute its object's type does not
            list, an unknown object type and an enumerated value without a
            name.
        Every call must come in the producer's order, and only with what a
        message carries back as it was sent: as qjt encode, whose reasons
        the ValueError gives.
        """
    def __enter__(self) -> "Encoder": ...
    def __exit__(self, exc_type: Optional[Type[BaseException]], exc: Optional[BaseException],
                 tb: Optional[TracebackType]) -> None:
        """Closes the encoder, releasing its buffers."""
    def call(self, record: Record) -> None:
        """Makes the call that a record describes.

        Raises ValueError naming the record's index, its call and the field
        when the record does not fit the schema, or the reason when the call
        is refused (out of order, not carried, not fitting the dictionary);
        no call is made then.
        """
    def finish(self) -> bytes:
        """The message of the transaction ended since the last finish().

        Raises ValueError when none, or more than one, was ended.
        """
    def close(self) -> None:
        """Releases the encoder's buffers; it cannot be used afterwards."""
    def start_transaction(self, client_product: int = 0) -> None:
        """Makes the producer call StartTransaction(client_product).

        The number goes into the message's header (0 when absent).
        """
    def end_transaction(self) -> None:
        """Makes the producer call EndTransaction()."""
    def start_command(self, client_product: int, client_id: int) -> None:
        """Makes the producer call StartCommand(client_product, client_id)."""
    def end_command(self) -> None:
        """Makes the producer call EndCommand()."""
    def add_object(self, uid: Uid) -> None:
        """Makes the producer call AddObject(uid)."""
    def modify_object(self, uid: Uid) -> None:
        """Makes the producer call ModifyObject(uid)."""
    def end_object_update(self) -> None:
        """Makes the producer call EndObjectUpdate()."""
    def delete_object(self, uid: Uid) -> None:
        """Makes the producer call DeleteObject(uid)."""
    def set_attribute_char(self, attribute: int, value: int) -> None:
        """Makes the producer call SetAttributeChar(attribute, value)."""
    def set_attribute_short(self, attribute: int, value: int) -> None:
        """Makes the producer call SetAttributeShort(attribute, value)."""
    def set_attribute_long(self, attribute: int, value: int) -> None:
        """Makes the producer call SetAttributeLong(attribute, value)."""
    def set_attribute_double(self, attribute: int, value: float) -> None:
        """Makes the producer call SetAttributeDouble(attribute, value)."""
    def set_attribute_string(self, attribute: int, value: Text) -> None:
        """Makes the producer call SetAttributeString(attribute, value)."""
    def set_attribute_point(self, attribute: int, value: Point) -> None:
        """Makes the producer call SetAttributePoint(attribute, value)."""
    def set_attribute_bool(self, attribute: int, value: bool) -> None:
        """Makes the producer call SetAttributeBool(attribute, value)."""
    def set_attribute_measure(self, attribute: int, value: int) -> None:
        """Makes the producer call SetAttributeMeasure(attribute, value)."""
    def set_attribute_dmeasure(self, attribute: int, value: float) -> None:
        """Makes the producer call SetAttributeDMeasure(attribute, value)."""
    def set_attribute_angle(self, attribute: int, value: int) -> None:
        """Makes the producer call SetAttributeAngle(attribute, value)."""
    def set_attribute_uid(self, attribute: int, value: Uid) -> None:
        """Makes the producer call SetAttributeUID(attribute, value)."""
    def set_attribute_date_time(self, attribute: int, value: Text) -> None:
        """Makes the producer call SetAttributeDateTime(attribute, value)."""
    def delete_attribute(self, attribute: int) -> None:
        """Makes the producer call DeleteAttribute(attribute)."""
    def add_child_relation(self, uid: Uid) -> None:
        """Makes the producer call AddChildRelation(uid)."""
    def add_strong_child_relation(self, uid: Uid) -> None:
        """Makes the producer call AddStrongChildRelation(uid)."""
    def add_parent_relation(self, uid: Uid) -> None:
        """Makes the producer call AddParentRelation(uid)."""
    def add_strong_parent_relation(self, uid: Uid) -> None:
        """Makes the producer call AddStrongParentRelation(uid)."""
    def delete_relation(self, uid: Uid) -> None:
        """Makes the producer call DeleteRelation(uid)."""
    def add_geometry(self, geometry: Geometry) -> None:
        """Makes the producer call AddGeometry(geometry)."""
    def delete_geometry(self) -> None:
        """Makes the producer call DeleteGeometry()."""

class Problem:
    """One problem of a dictionary, found by Dictionary.check()."""

    kind: str
    """What is wrong: "unknown type", "base", "duplicate name", ..."""
    drops_values: bool
    """True when the decoder drops or misreads values because of it."""
    domain: int
    """The domain index, or -1."""
    number: int
    """The attribute, object type or other number involved, or -1."""
    name: str
    """The name (or type name) involved, or ""."""
    message: str
    """One readable line: where, what, and what it does."""

class Dictionary:
    """A consumer's data dictionary.

    Made with Dictionary.from_json(text) or Dictionary.load(path) from the JSON
    dictionary format of the qjt tool. Never changed once made: any number of threads may decode
    with one dictionary at once.
    """

    @staticmethod
    def from_json(text: str, *, allow_drops: bool = False) -> "Dictionary":
        """A dictionary from its JSON text (the qjt tool's dictionary format).

        Raises ValueError listing every problem with its place in the document
        (a syntax error's line and column, or a value's path) when the
        dictionary cannot be built; problems that drop no value do not stop it
        (see check()). allow_drops=True also loads a dictionary whose problems
        only drop values (an attribute of a type the library does not know,
        say of a newer version): decodes drop those values and count them in
        every Report (no_kind_dropped).
        """
    @staticmethod
    def load(path: str, *, allow_drops: bool = False) -> "Dictionary":
        """A dictionary from a JSON file; as from_json.

        Raises OSError when the file cannot be read.
        """
    def check(self) -> list[Problem]:
        """The dictionary check's problems, as Problem objects.

        Each names the entries involved and what the problem does at decode
        time; an empty list means none was found.
        """
    def listing(self) -> str:
        """The dictionary's listing, the text of the decoder's DumpDTD."""
    def attribute(self, entry: Union[int, str]) -> Optional[dict[str, Any]]:
        """The attribute numbered or named entry, or None.

        A dict with its "number", "name", declared "type", the "kind" the
        decoder delivers its values in (a type name such as "long"; None when
        they are not delivered), its "enumerated" type's name (or None) and
        its domain's "prefix". A name is looked up exactly, the first in
        domain order; names and kinds are the decoder's own.
        """
    def object_type(self, entry: Union[int, str]) -> Optional[dict[str, Any]]:
        """The object type numbered or named entry, or None.

        A dict with its "number", "name", "attributes" (their numbers, in
        order), "relations" (each {"number": ..., "target": ...}) and its
        domain's "prefix".
        """
    def enumerator(self, name: str) -> Optional[dict[str, Any]]:
        """The enumerated type the decoder finds for the type name name, or None.

        A dict with its "name", its "kind" ("list": value v is named by
        values[v]; "bits": bit k by values[k]) and its "values".
        """
    def value_names(self, attribute: Union[int, str], value: int) -> list[str]:
        """The names of value of the enumerated attribute attribute.

        One name for a list, one per set bit for a bit set, none for a value
        without a name or an attribute that is not enumerated; the names the
        decoder's EnumName joins with "|". Raises KeyError for an unknown
        attribute.
        """
    def compare(self, other: "Dictionary") -> list["Difference"]:
        """What changed from this dictionary (the older) to other (the newer).

        One Difference per change, domains in order and in each its
        attributes, object types and enumerated types, each classed
        compatible or breaking by what it does to a message written under
        this dictionary and decoded under other. An empty list means the two
        decode every message alike. Raises TypeError when other is no
        Dictionary.
        """
    def fingerprint(self) -> int:
        """The 64-bit fingerprint of what decoding depends on.

        The same on every platform, and unchanged by names decoding does not
        use (of domains, object types, attributes and enumerated types,
        prefixes, relation numbers); <qjt/dictionary_compare.h> gives the
        bytes it hashes. qjt dictionary --fingerprint prints it in hex.
        """

class Difference:
    """One change between two versions of a dictionary, from Dictionary.compare."""

    change: str
    """What changed, e.g. "attribute inserted", "kind changed", "value renumbered"."""
    breaking: bool
    """True when messages written under the older dictionary are read otherwise under the newer."""
    domain: int
    """The domain index."""
    old_number: Optional[int]
    """The entry's number (or index) in the older dictionary; None when it has none."""
    new_number: Optional[int]
    """The same in the newer one."""
    name: str
    """The entry's name (the newer one when renamed); "" when it has none."""
    message: str
    """One readable line: what changed and what it does to older messages."""

Entry = Union[int, str]
"""An object type, attribute or domain by its number or its name."""

class Filter:
    """Which object types and attributes a decode lets pass.

    Made with Filter(dictionary, ...), or from the qjt tool's JSON filter
    format with Filter.from_json(dictionary, text) or Filter.load(dictionary,
    path). Never changed once made; it keeps its dictionary alive.
    """

    def __init__(self, dictionary: Dictionary, objects: Optional[Iterable[Entry]] = None,
                 attributes: Optional[Mapping[Entry, Iterable[Entry]]] = None,
                 domain_attributes: Optional[Mapping[Entry, Iterable[Entry]]] = None) -> None:
        """A filter over "dictionary".

        objects lists the object types allowed with all their attributes;
        attributes maps object types to the only attributes they keep
        (allowing the type too; an empty list lets its objects pass bare);
        domain_attributes maps domains to their global attribute set, outside
        which no object type's attribute of that domain passes. Every entry is
        a number or a name of the dictionary; a str alone where a list is
        expected is one name. Raises KeyError naming each entry the dictionary
        lacks.
        """
    @staticmethod
    def from_json(dictionary: Dictionary, text: str) -> "Filter":
        """A filter over "dictionary" from the JSON filter format of the qjt tool.

        Raises ValueError listing every bad entry with its place in the document
        (an unknown name among them).
        """
    @staticmethod
    def load(dictionary: Dictionary, path: str) -> "Filter":
        """A filter from a JSON file; as from_json. OSError when it cannot be read."""
    def listing(self) -> str:
        """The filter's listing, the text of the decoder's DumpFilter."""

class Report:
    """What one decode found: its result, the first fault and the counts.

    str() gives one readable line, e.g. "fault at byte 1234: unexpected '}' in
    the value of attribute 1003 of object (1000, 5)".
    """

    result: int
    """0 when the whole message was read without a fault, else 1."""
    ok: bool
    """True when the message was read without a fault."""
    fault: str
    """The first fault's kind: "none", "text_ends", "unexpected_byte", "bad_number",
    "value_form", "refused", "too_short", "limit" or "null_argument"."""
    offset: int
    """The first fault's byte offset in the plain text (0 without a fault)."""
    found: Optional[str]
    """The byte at the fault as a one-character str, or None at the end of the text."""
    expected: Optional[str]
    """The byte expected there ('{', ',' or '}'), or None."""
    record: str
    """What was being read at the fault: "message", "transaction", "command", "object",
    "deleted_object", "attribute", "relation" or "geometry"."""
    object: Optional[list[int]]
    """The [type, id] of the object the fault stood in, or None."""
    attribute: int
    """The attribute number being read at the fault, or 0."""
    calls: int
    """The calls delivered."""
    no_kind_dropped: int
    """Values not delivered because the dictionary gives their attribute no kind."""
    first_no_kind_attribute: int
    """The first such attribute number, or 0."""
    form_dropped: int
    """Values not delivered because their form did not fit their kind."""
    skipped_bytes: int
    """Bytes passed over after faults."""

class Consumer:
    """The base class of a consumer object for decode(consumer=...).

    A method for each consumer call, each doing nothing: override those you
    need, with the fields of the decoded record as arguments in schema order.
    A method still the base's is never called, so the others cost nothing.
    on_start_transaction refuses the transaction by returning a non-zero int.
    An "on_" method that no call reaches (a misspelt name) makes decode raise
    TypeError, unless the class sets qjt_allow_unknown_methods = True.
    Any object with such methods may be given; the stub's decode() asks for
    a Consumer, so derive from it for type checking.
    """

    qjt_allow_unknown_methods: ClassVar[bool]
    """True lets a consumer have "on_" methods that no call reaches."""
    def on_start_transaction(self, client_product: int) -> Optional[int]:
        """Receives OnStartTransaction(client_product). A non-zero int refuses the transaction."""
    def on_end_transaction(self, client_product: int) -> object:
        """Receives OnEndTransaction(client_product)."""
    def on_start_command(self, client_product: int, client_id: int) -> object:
        """Receives OnStartCommand(client_product, client_id)."""
    def on_end_command(self) -> object:
        """Receives OnEndCommand()."""
    def on_add_object(self, uid: list[int]) -> object:
        """Receives OnAddObject(uid)."""
    def on_modify_object(self, uid: list[int]) -> object:
        """Receives OnModifyObject(uid)."""
    def on_end_object_update(self) -> object:
        """Receives OnEndObjectUpdate()."""
    def on_delete_object(self, uid: list[int]) -> object:
        """Receives OnDeleteObject(uid)."""
    def on_set_attribute_char(self, attribute: int, value: int) -> object:
        """Receives OnSetAttributeChar(attribute, value)."""
    def on_set_attribute_short(self, attribute: int, value: int) -> object:
        """Receives OnSetAttributeShort(attribute, value)."""
    def on_set_attribute_long(self, attribute: int, value: int) -> object:
        """Receives OnSetAttributeLong(attribute, value)."""
    def on_set_attribute_double(self, attribute: int, value: float) -> object:
        """Receives OnSetAttributeDouble(attribute, value)."""
    def on_set_attribute_string(self, attribute: int, value: Text) -> object:
        """Receives OnSetAttributeString(attribute, value)."""
    def on_set_attribute_point(self, attribute: int, value: list[int]) -> object:
        """Receives OnSetAttributePoint(attribute, value)."""
    def on_set_attribute_bool(self, attribute: int, value: bool) -> object:
        """Receives OnSetAttributeBool(attribute, value)."""
    def on_set_attribute_measure(self, attribute: int, value: int) -> object:
        """Receives OnSetAttributeMeasure(attribute, value)."""
    def on_set_attribute_dmeasure(self, attribute: int, value: float) -> object:
        """Receives OnSetAttributeDMeasure(attribute, value)."""
    def on_set_attribute_angle(self, attribute: int, value: int) -> object:
        """Receives OnSetAttributeAngle(attribute, value)."""
    def on_set_attribute_uid(self, attribute: int, value: list[int]) -> object:
        """Receives OnSetAttributeUID(attribute, value)."""
    def on_set_attribute_date_time(self, attribute: int, value: Text) -> object:
        """Never called: date-time values arrive through on_set_attribute_string."""
    def on_delete_attribute(self, attribute: int) -> object:
        """Receives OnDeleteAttribute(attribute)."""
    def on_add_child_relation(self, uid: list[int]) -> object:
        """Receives OnAddChildRelation(uid)."""
    def on_add_strong_child_relation(self, uid: list[int]) -> object:
        """Receives OnAddStrongChildRelation(uid)."""
    def on_add_parent_relation(self, uid: list[int]) -> object:
        """Receives OnAddParentRelation(uid)."""
    def on_add_strong_parent_relation(self, uid: list[int]) -> object:
        """Receives OnAddStrongParentRelation(uid)."""
    def on_delete_relation(self, uid: list[int]) -> object:
        """Receives OnDeleteRelation(uid)."""
    def on_add_geometry(self, geometry: dict[str, Any]) -> object:
        """Receives OnAddGeometry(geometry, Any])."""
    def on_delete_geometry(self) -> object:
        """Receives OnDeleteGeometry()."""

DecodeTexts = Literal["utf-8", "utf8", "latin1", "latin-1", "bytes"]

@overload
def decode(message: bytes, dictionary: Dictionary, *, filter: Optional[Filter] = None,
           clean_only: bool = False, texts: DecodeTexts = "utf-8",
           consumer: None = None, table: Optional[Table] = None, names: bool = False,
           objects: bool = False) -> Tuple[list[dict[str, Any]], Report]: ...
@overload
def decode(message: bytes, dictionary: Dictionary, *, filter: Optional[Filter] = None,
           clean_only: bool = False, texts: DecodeTexts = "utf-8",
           consumer: Consumer, table: Optional[Table] = None, names: Literal[False] = False,
           objects: Literal[False] = False) -> Report:
    """Decodes a message into the calls a consumer receives.

    Returns (calls, report): each call a dict of the stream schema under its
    consumer name ({"call": "OnAddObject", "uid": [1003, 5000]}), and the
    Report. With consumer=obj, calls obj's methods instead (on_add_object(uid),
    ...; a method obj lacks means "ignore this call") and returns the Report
    alone; on_start_transaction refuses the transaction by returning a
    non-zero int.

    A fault in the message is not an exception: the report tells it, and the
    calls read before and after it are delivered (clean_only=True delivers
    none of a message with any fault or dropped value). A text that
    texts="utf-8" cannot spell raises UnicodeDecodeError naming the attribute
    and the call; texts="latin1" spells every byte string, texts="bytes" gives
    bytes. table: the 256 integers the message was scrambled with, if not the
    default table.

    names=True adds the dictionary's names beside the numbers of each call
    ("name" and "prefix" of its attribute, "typeName" of its uid,
    "valueTypeName" of a UID value, "valueName" or "valueNames" of an
    enumerated value), as qjt decode --names does; objects=True gives one
    dict per object update, deleted object and boundary instead of one per
    call ({"kind": "object", "operation": "add", "uid": [1000, 1], "type":
    "Cable", "attributes": {"label": "Main feed"}, ...}), as qjt decode
    --objects does (docs/formats.md has both shapes). Neither takes
    consumer= or texts="bytes".
    """

def inspect(message: bytes, *, plain: bool = False, table: Optional[Table] = None,
            dictionary: Optional[Dictionary] = None) -> list[dict[str, Any]]:
    """The raw records of a message's plain text, without a dictionary.

    One dict per record, in text order: its byte "offset", its nesting
    "depth", its "kind" ("transaction", "object_header", "attribute",
    "vertex", "end", "unreadable", ...), its "key", and as bytes its
    "keyText", its "value" and its whole "text" as written; a vertex has
    "first" (it starts a polyline), a record holding a UID has "uid"
    (type, id). With a dictionary, "note" says what the record means (the
    type name, an attribute's name and kind). The decode report's first
    fault stands among them at its offset as {"kind": "fault", "offset":
    ..., "fault": ..., "line": ...}, as qjt inspect shows it. plain=True
    reads an unscrambled text; table as for decode.
    """

def decode_report(message: bytes, dictionary: Dictionary, *, filter: Optional[Filter] = None,
                  clean_only: bool = False, table: Optional[Table] = None) -> Report:
    """Decodes a message without delivering any call and returns its Report.

    Runs without the GIL, so several threads check messages at once.
    """

def census(messages: Iterable[bytes], dictionary: Dictionary, *, plain: bool = False,
           table: Optional[Table] = None) -> dict[str, Any]:
    """Counts messages against a dictionary, and what it would lose or misread.

    messages: scrambled messages (plain=True: plain texts), as qjt census
    reads them. Returns a dict as qjt census --format json writes, with
    snake_case keys: "messages" (the count); "damaged", one dict per damaged
    message ("message" index from 0, "fault", "offset", "record");
    "object_types" ("type", "added", "modified", "deleted"); "attributes"
    ("object_type", "attribute", "set", "deleted"); and "losses", one dict
    per kind of loss and place ("loss": "no kind", "value form", "not
    listed", "unknown object type", "beyond names" or "unrelated";
    "object_type", "attribute", "target", "count", and the first "message"
    and byte "offset" in its plain text). Nothing lost: "losses" and
    "damaged" are empty. Raises TypeError for a message that is not bytes.
    """

def frame(message: bytes, sequence: int = 0, schema: Optional[int] = None) -> bytes:
    """The frame of a message: a header with its length, sequence number
    (unsigned 64-bit) and, when given, schema id (unsigned 64-bit), the
    message unchanged, and a CRC32C over all of it (docs/formats.md gives the
    layout). Frames written one after another make a framed file, as the tool
    writes it; appending and concatenating keep it one.
    """

class Frame:
    """A frame whose check holds, as a FrameReader hands it out."""

    message: bytes
    """The message the frame carries, as decode takes it."""
    sequence: int
    """Its sequence number."""
    schema: Optional[int]
    """Its schema id, or None when it carries none."""
    offset: int
    """The byte offset of the frame's first byte in the reader's input."""

class FrameProblem:
    """What a FrameReader found wrong; str() gives one line, e.g.
    "byte 120: damaged frame (its check fails), 37 bytes skipped"."""

    kind: str
    """"damaged" (the check fails), "too_long" (over the reader's limit),
    "not_frame" (bytes that begin no frame), "torn_tail" (the input ends inside
    a frame), "sequence_gap" or "sequence_repeat"."""
    offset: int
    """The byte offset of its first byte (of the frame, for the sequence kinds)."""
    size: int
    """The bytes skipped, or left in a torn tail; 0 for the sequence kinds."""
    expected: int
    """The sequence kinds: the sequence number that would have followed."""
    sequence: int
    """The sequence kinds: the sequence number found."""

class FrameReader:
    """Splits a stream of frames, fed as bytes in pieces of any size, into
    verified messages. A frame whose check fails is never handed out: the
    reader reports it and goes on at the next sound frame. It holds at most
    one frame."""

    def __init__(self, *, max_message: int = 64 << 20) -> None:
        """max_message: frames of longer messages are reported as "too_long"."""
    def feed(self, data: bytes) -> list[Union[Frame, FrameProblem]]:
        """Reads the next bytes of the input and returns the frames and problems
        they complete, in the order of the input."""
    def finish(self) -> list[Union[Frame, FrameProblem]]:
        """Ends the input and returns what the bytes still held make: a torn
        tail, or damage followed by sound frames. Call once, after the last
        feed."""
    counts: dict[str, int]
    """What was found so far: bytes, messages, message_bytes, damaged,
    skipped_bytes, not_frame, torn_tail, gaps, repeats."""
    sound: bool
    """True while nothing has been found wrong."""

class MessageFile:
    """The messages of one file, read one at a time (see read_messages)."""

    def __iter__(self) -> "MessageFile": ...
    def __next__(self) -> bytes:
        """The next message of the file."""

def read_messages(path: str, *, problems: Optional[list[FrameProblem]] = None,
                  max_message: int = 64 << 20) -> MessageFile:
    """The messages of a message file, framed or NUL-ended (told apart by its
    first byte), as an iterator of bytes that holds one piece of the file at a
    time. In a framed file a frame whose check fails is never handed out: the
    first problem raises ValueError naming the file and the byte, unless a list
    is given as problems, which then receives every FrameProblem while the
    sound messages are still read. A frame of a message longer than max_message
    bytes is a "too_long" problem, so memory stays bounded by it. A NUL-ended
    file has no checks; its empty messages are skipped.
    """

class GeometryProblem:
    """One problem of a geometry, found by check_geometry()."""

    fault: str
    """What is wrong: "arc-off-circle", "not-closed", "zero-length-segment",
    "self-crossing", "hole-crossing", "hole-outside" or "orientation"."""
    polyline: int
    """Where: 0 the outline, 1 the first hole, ..."""
    vertex: int
    """The vertex of that polyline (from 0) that ends the segment concerned."""
    text: str
    """One readable line with the figures: "polyline 0 vertex 2: not-closed: ..."."""

def render_svg(source: Union[Geometry, Iterable[Record]], *,
               type_names: Optional[Mapping[int, str]] = None, size: int = 800,
               arc_tolerance: float = 1.0) -> str:
    """An SVG drawing of one geometry, or of the objects of a stream of records
    (as decode returns them, or as encode takes them).

    Arcs are drawn as SVG arcs (each runs counter-clockwise about its centre
    from the previous vertex), holes are cut out, paths stroked, filled
    geometries filled, widths are stroke widths; y points up. For records,
    each object is a group titled with its UID (and its name from type_names,
    {object type: name}) in the colour of its change, with a legend. Problems
    that check_geometry finds (with arc_tolerance) are listed in the drawing's
    description; the geometry is still drawn. size: pixels along the longer
    side.
    """

def check_geometry(geometry: Geometry, *, arc_tolerance: float = 1.0,
                   orientation: bool = True) -> list[GeometryProblem]:
    """What is wrong with a geometry, each problem with its polyline and vertex.

    arc_tolerance: how far an arc's end may lie off the circle of its centre
    and radius. orientation: whether an outline that is not counter-clockwise
    or a hole that is not clockwise is a problem. An empty list: nothing.
    """

def linearise(polyline: Sequence[Sequence[int]], tolerance: float = 1.0) -> list[Tuple[float, float]]:
    """The points of a polyline (vertices [x, y] or [x, y, centreX, centreY,
    radius]) with each arc cut into the fewest equal chords that keep the arc
    within tolerance of its chord. Vertices come out exactly."""

def geometry_wkt(geometry: Geometry) -> str:
    """The geometry as WKT, arcs kept (CIRCULARSTRING, COMPOUNDCURVE,
    CURVEPOLYGON)."""

def geometry_geojson(geometry: Geometry, tolerance: float = 1.0) -> str:
    """The geometry as a GeoJSON geometry object (text), arcs linearised with
    tolerance: a LineString (MultiLineString) or a Polygon."""
