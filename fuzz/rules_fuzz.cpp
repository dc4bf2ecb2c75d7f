// Fuzzes the rules and save file reader: the input is read as a rules file and as a save
// file against a description with a nominal, a statically discretized, a manually
// discretized and a filler attribute. A file that loads is listed in both forms and written
// back in both modes.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "learn/setree.h"
#include "rules/rules_file.h"
#include "rules/setree_file.h"
#include "run/description.h"
#include "run/log.h"

namespace {

const char DESCRIPTION[] =
    "files\nlog-level 9\n"
    "attributes\na N x y z\nn R S uniform 3\nm R M 0 5\nf F -\nc N yes no\n"
    "process\nprocess-type test\nclass-attr c\n";

// Loads the input with `load` on a fresh Problem and uses what comes back.
template <typename Load>
void load_and_use(const std::string& descriptionPath, const std::string& inputPath, Load load) {
  using namespace corvela;
  auto problem = fuzz::new_problem();
  try {
    if (load_description(descriptionPath.c_str(), *problem) == 0) {
      SEtreeNode* root = load(*problem, inputPath.c_str());
      if (root != nullptr) {
        list_rules(*problem, *root, false);
        list_rules(*problem, *root, true);
        (void)write_rules_file(*problem, fuzz::scratch_path("out.rul").c_str(), *root);
        (void)write_setree_file(*problem, fuzz::scratch_path("out.save").c_str(), *root);
        free_tree(root);
      }
    }
  } catch (const FatalExit&) {
    // A header that does not match the description ends the program.
  }
  fuzz::close_files(*problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvela;
  const std::string descriptionPath = fuzz::scratch_path("problem.cvp");
  static const bool written = (fuzz::write_text(descriptionPath, DESCRIPTION), true);
  (void)written;
  const std::string inputPath = fuzz::scratch_path("input.rul");
  fuzz::write_bytes(inputPath, data, size);
  load_and_use(descriptionPath, inputPath, load_rules_file);
  load_and_use(descriptionPath, inputPath, [](corvela::Problem& problem, const char* fileName) {
    return corvela::load_setree_file(problem, fileName);
  });
  return 0;
}
