// Fuzzes the training set loader with every static discretization scheme: the first byte of
// the input chooses one of the descriptions below, the rest is the training file. Every
// trace of the loader is on, so that the printing of intervals, merges and correlations is
// exercised too.

#include <array>
#include <cstdint>
#include <string>

#include "data/dataset.h"
#include "data/loader.h"
#include "fuzz/fuzz_support.h"
#include "run/description.h"
#include "run/log.h"

namespace {

// The numeric attribute "n" (or the numeric class) of each description, by scheme.
constexpr std::array<const char*, 12> ATTRIBUTES = {
    "n R S sigma 1 1\nc N yes no\n",
    "n R S uniform 3\nc N yes no\n",
    "n R S uniform-count 4\nc N yes no\n",
    "n R S percentage 30 30\nc N yes no\n",
    "n R S percentage-class 1 50\nc N yes no\n",
    "n R S top-down info-gain none cube 3\nc N yes no\n",
    "n R S bottom-up none none count 2\nc N yes no\n",
    "n R S chi-merge 2 4 0.3\nc N yes no\n",
    "n R S top-down-bottom-up none none count 2\nc N yes no\n",
    "n R S bottom-up info-gain sigma sqrt 3\nc N yes no\n",
    "n R S uniform 3\nc R S uniform-count 3\n",
    "n R S top-down none range log 4\nc R S sigma 1 1\n",
};

std::string description(const char* attributes, const std::string& dataPath) {
  return "files\ntset-file " + dataPath +
         "\nlog-level 9\nlog MEM_ALLOC CORRELATION DISCRETE_CORRELATION\n"
         "attributes\na N x y z\nm R M 0 5\nf F -\n" +
         attributes + "process\nprocess-type learn\nclass-attr c\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvela;
  if (size < 1) return 0;
  const std::string dataPath = fuzz::scratch_path("t.trn");
  const std::size_t which = data[0] % ATTRIBUTES.size();
  const std::string descriptionPath =
      fuzz::scratch_path(("problem" + std::to_string(which) + ".cvp").c_str());
  static std::array<bool, ATTRIBUTES.size()> written{};
  if (!written[which]) {
    fuzz::write_text(descriptionPath, description(ATTRIBUTES[which], dataPath));
    written[which] = true;
  }
  fuzz::write_bytes(dataPath, data + 1, size - 1);

  auto problem = fuzz::new_problem();
  DataSet set{};
  try {
    if (load_description(descriptionPath.c_str(), *problem) == 0) {
      (void)load_training_set(*problem, dataPath.c_str(), set);
    }
  } catch (const FatalExit&) {
    // An unknown nominal value or a scheme that cannot be met ends the program.
  }
  free_data_set(set);
  fuzz::close_files(*problem);
  return 0;
}
