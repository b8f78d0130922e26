// The JSON spelling of the values a decoded stream carries, shared by the
// writers of call lines and of object records: UIDs, points, geometries,
// texts in either text mode, and a decode report's fields. Appends only.
#ifndef QJT_JSON_VALUE_JSON_H
#define QJT_JSON_VALUE_JSON_H

#include <cstdint>
#include <string>
#include <string_view>

#include "qjt/decode_report.h"
#include "qjt/dictionary.h"
#include "qjt/geometry.h"
#include "qjt/types.h"

namespace qjt::json {

// [type,id].
void AppendUid(std::string& out, QJT_UID uid);
// [x,y].
void AppendPoint(std::string& out, QJT_Point point);
// {"type":..,"layer":..,"width":..,"outline":..,"holes":[..]}.
void AppendGeometry(std::string& out, const QJT_Geometry& geometry);
// The text "bytes" quoted: with "latin1" one character a byte; otherwise
// its UTF-8 bytes, and false (nothing appended, "*invalid" the offset of
// the first bad byte) when it is not valid UTF-8.
bool AppendText(std::string& out, std::string_view bytes, bool latin1, std::size_t* invalid);
// A name from the dictionary: UTF-8 where it is valid, else as latin-1.
void AppendName(std::string& out, const char* name, bool latin1);
// The names of "value" of "enumerator", as AppendName spells them: a
// list's one name, or a bit set's as a JSON list ("[]" for none). False,
// with nothing appended, for a list's value that has no name.
bool AppendEnumeratedNames(std::string& out, const QJT_DTDEnumerator& enumerator, short value, bool latin1);
// Why a text could not be written as UTF-8: the one wording of both writers.
std::string TextError(std::int32_t attribute, QJT_UID object, std::size_t bad);
// {"kind":..,"offset":..,...,"line":..}: the fault of "report" and its
// counts, the "fault" member of a result line (docs/formats.md).
void AppendFault(std::string& out, const QJT_DecodeReport& report);
// The counts a sound message's result line carries:
// ,"calls":..,"noKindDropped":..[,"firstNoKindAttribute":..],"formDropped":..
void AppendCounts(std::string& out, const QJT_DecodeReport& report);

}  // namespace qjt::json

#endif  // QJT_JSON_VALUE_JSON_H
