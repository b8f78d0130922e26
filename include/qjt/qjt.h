// Umbrella header: everything a producer or consumer of qjt messages needs.
#ifndef QJT_QJT_H
#define QJT_QJT_H

#include "qjt/census.h"
#include "qjt/debug.h"
#include "qjt/decode_report.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "qjt/dictionary_builder.h"
#include "qjt/dictionary_check.h"
#include "qjt/dictionary_compare.h"
#include "qjt/dictionary_index.h"
#include "qjt/encoder.h"
#include "qjt/export.h"
#include "qjt/filter.h"
#include "qjt/filter_builder.h"
#include "qjt/filter_table.h"
#include "qjt/frame.h"
#include "qjt/geometry.h"
#include "qjt/input_base.h"
#include "qjt/inspect.h"
#include "qjt/interface_list.h"
#include "qjt/interfaces.h"
#include "qjt/order_check.h"
#include "qjt/scramble.h"
#include "qjt/string.h"
#include "qjt/types.h"
#include "qjt/version.h"

#endif  // QJT_QJT_H
