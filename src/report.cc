/*
 * Joins the parts of one message in the writer, then flushes.
 */
#include "report.h"

void report(MessageWriter& errors, std::string_view what, std::string_view detail) {
  errors.put("fluid: ");
  errors.put(what);
  errors.put(": ");
  errors.put(detail);
  errors.put("\n");
  errors.flush();
}
