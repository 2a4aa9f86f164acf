#include "core/regexp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace qor {

String PcreVersionStr() {
  char buf[64] = {};
  pcre2_config(PCRE2_CONFIG_VERSION, buf);
  return String(buf);
}

}  // namespace qor
