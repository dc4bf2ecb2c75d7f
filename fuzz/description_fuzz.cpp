// Fuzzes the problem description loader: the input is a description file. Inputs holding a
// '/' are skipped, so that "output-file" and "log-file" entries only ever create files in
// the working folder, which scripts/fuzz.sh makes a scratch folder.

#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "run/description.h"
#include "run/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvela;
  if (std::memchr(data, '/', size) != nullptr) return 0;
  const std::string path = fuzz::scratch_path("problem.cvp");
  fuzz::write_bytes(path, data, size);
  auto problem = fuzz::new_problem();
  try {
    (void)load_description(path.c_str(), *problem);
  } catch (const FatalExit&) {
    // The input ends the program; that is a result like any other.
  }
  fuzz::close_files(*problem);
  return 0;
}
