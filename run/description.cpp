// The problem description loader. The file is read once, top to bottom: every line is
// echoed to the log as it stands at that moment, one-word lines switch sections, and the
// other lines go to their section's handler at once. Checks that need the whole file, and
// the fields derived from the attribute table, come after the last line.

#include "run/description.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "run/file_ptr.h"
#include "run/line_reader.h"
#include "run/log.h"
#include "run/settings.h"

namespace corvela {

namespace {

constexpr const char* SECTION_WORDS[] = {
    "files", "attributes", "process", "class-utility-table", "learning", "classification"};

// Section number of a header word in any letter case, or -1 after the unknown-section
// message on standard output.
int section_code(const char* word) {
  Name lower;
  lower_copy(lower, word);
  for (int s = 0; s < 6; ++s) {
    if (std::strcmp(lower.data(), SECTION_WORDS[s]) == 0) return s + 1;
  }
  std::fprintf(stdout, "Unknown section in problem description (%s)", word);
  std::fflush(stdout);
  return -1;
}

void echo_line(const Problem& problem, const Name* words, int count) {
  for (int i = 0; i < count; ++i) std::fprintf(problem.logStream, "%s ", words[i].data());
  std::fprintf(problem.logStream, "\n");
}

void write_banner(const Problem& problem) {
  log_flush_at(problem, 0,
               "----------------------------------------------------------------\n"
               "Corvela rule induction and classification\n"
               "Problem description: %s\n"
               "----------------------------------------------------------------\n",
               problem.descriptionFile.data());
}

// Sequential validation orders the rows by one numeric attribute, or by their position in
// the file when the word is "count".
int resolve_sequence_attribute(Problem& problem) {
  const char* word = problem.sValAttrWord.data();
  int a = (word[0] == '\0') ? -1 : find_attribute(problem, word);
  if (a < 0 || a >= problem.numAttributes) {
    Name lower;
    lower_copy(lower, word);
    if (std::strcmp(lower.data(), "count") != 0) {
      log_failure(problem, "Unknown attribute specified for sequential validation");
      return -1;
    }
    problem.sValAttr = -1;
    return 0;
  }
  if (problem.attributes[a].type != 'R') {
    log_failure(problem, "Attribute for sequential validation must be numeric");
    return -1;
  }
  problem.sValAttr = a;
  return 0;
}

// The window of a sequential validation moves by the step; a step of 0 or less (or not a
// number) would test the same slice forever, so it is refused with the description.
int check_sequence_step(Problem& problem) {
  if (problem.sValStep > 0.0f) return 0;
  log_failure(problem, "Step for sequential validation must be above 0");
  log_flush_at(problem, 0, "s-val-procession step: %g\n", static_cast<double>(problem.sValStep));
  return -1;
}

// Hands one entry line of `count` words to the handler of its section; entries before the
// first header are ignored. Returns the handler's status.
int apply_entry(Problem& problem, int section, const Name* words, int count, int& utilityRows) {
  EntryLine line;
  line.words = words;
  line.count = count;
  lower_copy(line.key, words[0].data());
  lower_copy(line.second, words[1].data());
  lower_copy(line.third, words[2].data());
  switch (section) {
    case SECTION_FILES:
      return files_entry(problem, line);
    case SECTION_ATTRIBUTES:
      return attributes_entry(problem, line);
    case SECTION_PROCESS:
      return process_entry(problem, line);
    case SECTION_UTILITY:
      return utility_row(problem, line, utilityRows);
    case SECTION_LEARNING:
      return learning_entry(problem, line);
    case SECTION_CLASSIFICATION:
      return classification_entry(problem, line);
    default:
      return 0;
  }
}

// The checks and derivations that need the whole description.
int finish_description(Problem& problem) {
  if (problem.classAttrName[0] == '\0') {
    log_failure(problem, "No class attribute: the description needs a \"class-attr\" entry");
    return -1;
  }
  if (problem.attributes[problem.classAttr].numValues > MAX_CLASSES) {
    log_flush_at(problem, 0, "Corvela: Configured to use a maximum of %d classes\n", MAX_CLASSES);
    return -1;
  }
  for (int a = 0; a < problem.numAttributes; ++a) {
    const Attribute& attr = problem.attributes[a];
    if (attr.numValues > MAX_VALUES) {
      std::fprintf(problem.logStream, "Corvela: Configured to use a maximum of %d values\n",
                   MAX_VALUES);
      log_flush_at(problem, 0, "(attribute %s has %d)\n", attr.name.data(), attr.numValues);
      return -1;
    }
  }
  if (problem.maxNumMismatches < 0) problem.maxNumMismatches = problem.numAttributes;
  if (problem.processType == PROCESS_S_VALIDATION &&
      (resolve_sequence_attribute(problem) < 0 || check_sequence_step(problem) < 0)) {
    return -1;
  }
  int numeric = 0;
  int other = 0;
  for (int a = 0; a < problem.numAttributes; ++a) {
    Attribute& attr = problem.attributes[a];
    attr.isNumeric = (attr.type == 'R') ? 1 : 0;
    attr.column = attr.isNumeric ? numeric++ : other++;
  }
  problem.numNumericAttrs = numeric;
  problem.numOtherAttrs = other;
  return 0;
}

}  // namespace

int load_description(const char* fileName, Problem& problem) {
  copy_name(problem.descriptionFile, fileName);
  apply_defaults(problem);

  // The path is opened as given; only the copy kept in the Problem is cut to a name slot.
  FilePtr file = open_file(fileName, "r");
  if (!file) {
    const int openError = errno;
    log_failure(problem, "Cannot open Problem Description file");
    log_flush_at(problem, 0, "%s: %s\n", fileName, std::strerror(openError));
    return -1;
  }

  Name words[MAX_WORDS];
  for (Name& word : words) word[0] = '\0';
  int section = SECTION_NONE;
  int utilityRows = MAX_CLASSES;
  int lineNumber = 0;
  for (;;) {
    // A line of more than 46 words ends the reading just as the end of the file does.
    int count = read_words(file.get(), words, MAX_WORDS);
    ++lineNumber;
    if (count == -3) {
      // Read in pieces, its tail would pass for a line of its own (a section, an entry).
      log_flush_at(problem, 0,
                   "Corvela: Line of more than %d characters in problem description file\n"
                   "%s, line %d\n",
                   MAX_LINE_LENGTH, fileName, lineNumber);
      return -1;
    }
    if (count < 0) {
      // A read that fails (a directory, a device error) is not the end of the file: the
      // rest of the description would be lost without a word.
      if (std::ferror(file.get())) {
        const int readError = errno;
        log_failure(problem, "Cannot open Problem Description file");
        log_flush_at(problem, 0, "%s: %s\n", fileName, std::strerror(readError));
        return -1;
      }
      break;
    }
    // Slots past this line's words may hold an earlier line's; a missing word reads empty.
    for (int i = count; i < MAX_WORDS && words[i][0] != '\0'; ++i) words[i][0] = '\0';

    echo_line(problem, words, count);
    if (count == 0 || words[0][0] == '*') continue;

    if (count == 1) {
      section = section_code(words[0].data());
      if (section < 0) return -1;
      if (section == SECTION_UTILITY) {
        utilityRows = 0;
      } else if ((section == SECTION_LEARNING || section == SECTION_CLASSIFICATION) &&
                 utilityRows < problem.numClasses && problem.numClasses <= MAX_CLASSES) {
        // A class attribute of more than 10 values is refused when reading ends, with the
        // message that says so; no table could have had the rows asked for here.
        std::fprintf(problem.logStream, "Corvela: Utility table must have exactly %d rows",
                     problem.numClasses);
        fatal_exit(problem);
      }
      continue;
    }

    if (apply_entry(problem, section, words, count, utilityRows) < 0) return -1;
  }
  file.reset();

  write_banner(problem);
  return finish_description(problem);
}

}  // namespace corvela
