// Fuzzes the reading of a test or production file: the first byte of the input chooses the
// classification settings, the rest is the data file. Each input is tested (with the
// classification trace on) and then produced, against a fixed rule set with a nominal rule,
// a rule on an interval and a non-rule node between them.

#include <array>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "rules/test_run.h"
#include "run/description.h"
#include "run/drivers.h"
#include "run/log.h"

namespace {

const char RULES[] =
    "Discretization Information:\nN\nR S uniform 3 5 10\nN\nN\n"
    "Class Information:\nyes no \n0.6 0.4 \n"
    "Rules:\nNodes Searched: 12 Rules: 2\n"
    "-1 -1\n1 0 0 -1 -1\n 6 4\n 6 4\n2\n\n"
    "0 0\n4 0 0 0.012 4\n 4 0\n 4 0\n0\n\n\n"
    "2 1\n1 1 1 -1 -1\n 2 3\n 2 3\n1\n\n"
    "1 2\n4 1 0 0.5 3\n 0 3\n 0 3\n0\n\n\n";

constexpr std::array<const char*, 3> CLASSIFICATION = {
    "resolution-criterion accuracy vote\n",
    "resolution-criterion utility quad\nmax-num-mismatches 2\nmin-utility 0.5\n",
    "resolution-criterion accuracy invl\nmax-percent-mismatches 40\nminimum-significance 0.1\n",
};

std::string description(const char* classification, const std::string& dataPath,
                        const std::string& rulesPath) {
  return "files\npset-file " + dataPath + "\nlog-level 9\nlog CLASSIFICATION\n" +
         "attributes\ncolor N red green blue\nsize R S uniform 3\nshape N round square\n"
         "class N yes no\nprocess\nprocess-type test\nclass-attr class\n"
         "class-utility-table\n1 -1\n0 2\n"
         "learning\nfinal-rules-file " +
         rulesPath + "\nclassification\n" + classification;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvela;
  if (size < 1) return 0;
  const std::string dataPath = fuzz::scratch_path("data.tst");
  const std::string rulesPath = fuzz::scratch_path("rules.rul");
  const std::size_t which = data[0] % CLASSIFICATION.size();
  const std::string descriptionPath =
      fuzz::scratch_path(("problem" + std::to_string(which) + ".cvp").c_str());
  static std::array<bool, CLASSIFICATION.size()> written{};
  if (!written[which]) {
    fuzz::write_text(rulesPath, RULES);
    fuzz::write_text(descriptionPath, description(CLASSIFICATION[which], dataPath, rulesPath));
    written[which] = true;
  }
  fuzz::write_bytes(dataPath, data + 1, size - 1);

  auto problem = fuzz::new_problem();
  try {
    if (load_description(descriptionPath.c_str(), *problem) == 0) {
      (void)run_test_or_produce(*problem);
      problem->processType = PROCESS_PRODUCE;
      (void)run_test_or_produce(*problem);
    }
  } catch (const FatalExit&) {
    // Nothing in a data file should end the program, but a harness must not stop on it.
  }
  fuzz::close_files(*problem);
  return 0;
}
