qjt: look into, author and replay qjt messages without writing C++.
Usage: qjt [OPTIONS] SUBCOMMAND

Options:
  -h,--help               Print this help message and exit
  --version               Print the version and exit

Subcommands:
  encode                  Encode a JSON Lines stream into messages
  decode                  Decode messages into the consumer's calls
  trace                   Write the producer-side trace of a stream
  unscramble              Turn messages into their plain texts
  scramble                Scramble plain message texts again
  dictionary              List a dictionary, or only its problems
  filter                  List a filter over its dictionary
  help                    Show the help of the tool or of SUBCOMMAND

Each subcommand reads one FILE (- for standard input) and writes to standard
output unless -o FILE is given; qjt SUBCOMMAND --help lists its options. An
output file is written under a temporary name beside it and renamed at the
end, so a failed run leaves nothing half-written; it keeps its mode and owner,
and a symbolic link is followed. A device or a FIFO (-o /dev/null) is written
directly. Diagnostics go to standard error.

Formats (docs/formats.md in the source, share/doc/qjt/formats.md installed,
has an example of each):
  stream      JSON Lines, one call per line under the producer's name, e.g.
              {"call":"AddObject","uid":[1003,5000]}; decode writes the
              consumer's names ("OnAddObject") and ends each message with
              {"result":0} or {"result":1,...}.
  messages    one or more messages, each ended by a NUL byte (the last one's
              may be missing).
  dictionary  the QJT_DTD layout in JSON: {"domains":[{"name":..,"prefix":..,
              "objects":[..],"attributes":[..],"enumerators":[..]}]},
              domains by position.
  filter      {"objects":[..],"domains":[..]}: the allowed object types, by
              name or number.
  table       a scramble table: a JSON array of 256 integers 0..65535.
  texts       --texts utf-8 (default): JSON strings are UTF-8 and a text holds
              their bytes; --texts latin1: U+0000..U+00FF stand for one byte
              each, so any bytes round-trip.

Exit status: 0 done; 1 a message was read with a fault (what was readable was
still written, unless --clean-only); 2 bad usage or bad input, with one line
naming the file, the line (and column or field) and what is wrong.
