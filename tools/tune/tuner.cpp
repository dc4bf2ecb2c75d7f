// corvela-tune: a coordinate search over a description's settings, each
// candidate scored by k-fold cross-validation on the training file alone. Every
// figure comes from corvela itself: the fold files are written to a temporary
// folder and each fold is a learn+test run of corvela started by posix_spawn.
// The test file of the description is never opened.

#include "tools/tune/tuner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "tools/common/text.h"

extern char** environ;

namespace corvela_tune {
namespace {

using corvela_tools::csv_field;
using corvela_tools::fixed4;
using corvela_tools::lower;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string join(const std::vector<std::string>& words, size_t from) {
  std::string text;
  for (size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
  return text;
}

// One setting the search may change. For an attribute, key is its name and the
// value is its scheme and arguments; otherwise key is the entry's key in
// section and the value its words after the key. An empty value leaves the
// entry out (its default).
struct Dimension {
  std::string section;
  std::string key;
  bool attribute = false;
  std::vector<std::string> options;  // from the simplest on
  std::string original;
};

using Candidate = std::vector<std::string>;

struct Score {
  bool done = false;
  bool ok = false;
  long correct = 0;
  long tested = 0;
  long unclassified = 0;
  double accuracy() const {
    return ok && tested > 0 ? static_cast<double>(correct) / static_cast<double>(tested) : -1;
  }
};

// Where a setting stands and how it is written.
const std::vector<std::pair<std::string, std::vector<std::string>>>& setting_options() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
      {"exploration-policy",
       {"support", "new-support", "significance", "new-support significance", "dt+"}},
      {"max-conds", {"1", "2", "3", "4", "5"}},
      {"max-beam", {"0", "1", "2", "3", "5", "8"}},
      {"min-tset-support", {"10", "5", "3", "2", "1"}},
      {"min-new-tset-support", {"5", "3", "2", "1"}},
      {"min-percent-support", {"100", "95", "90", "85", "80", "70", "60"}},
      {"significance-method", {"binomial-each", "binomial-all", "chi-square", "entropy"}},
      {"minimum-significance", {"0.001", "0.01", "0.05", "0.1", "-1"}},
      {"resolution-criterion",
       {"accuracy vote", "accuracy line", "accuracy invl", "accuracy quad", "accuracy invq",
        "utility vote", "utility line", "utility invl", "utility quad", "utility invq"}}};
  return table;
}

const std::vector<std::string>& scheme_options() {
  static const std::vector<std::string> options = {
      "uniform-count 2", "uniform-count 3", "uniform-count 4",
      "uniform-count 6", "uniform-count 8", "uniform-count 12",
      "uniform 4",       "uniform 8",       "chi-merge 2 8 0.05"};
  return options;
}

std::string section_of(const std::string& key) {
  return key == "resolution-criterion" ? "classification" : "learning";
}

// The general starting points besides the description's own settings: (key,
// value) pairs,
// "*" standing for every numeric attribute.
const std::vector<std::vector<std::pair<std::string, std::string>>>& general_starts() {
  static const std::vector<std::vector<std::pair<std::string, std::string>>> starts = {
      {{"*", "uniform-count 4"},
       {"exploration-policy", "new-support significance"},
       {"max-conds", "3"},
       {"max-beam", "5"},
       {"min-tset-support", "2"},
       {"min-new-tset-support", "1"},
       {"min-percent-support", "85"},
       {"significance-method", "binomial-each"},
       {"minimum-significance", "0.01"},
       {"resolution-criterion", "accuracy line"}},
      {{"*", "chi-merge 2 8 0.05"},
       {"exploration-policy", "support"},
       {"max-conds", "2"},
       {"max-beam", "3"},
       {"min-tset-support", "3"},
       {"min-new-tset-support", "2"},
       {"min-percent-support", "70"},
       {"significance-method", "binomial-each"},
       {"minimum-significance", "0.05"},
       {"resolution-criterion", "accuracy vote"}}};
  return starts;
}

// Entries of the run's own files and process that a fold run replaces.
bool replaced_in_runs(const DescriptionLine& line) {
  if (line.comment || line.header || line.words.empty()) return false;
  static const std::set<std::string> files = {"tset-file", "pset-file", "output-file",
                                              "log-file",  "log",       "log-level"};
  static const std::set<std::string> learning = {"final-rules-file", "intermediate-rules-files",
                                                 "breakpoint", "initial-setree-file"};
  std::string key = lower(line.words[0]);
  if (line.section == "files") return files.count(key) > 0;
  if (line.section == "process") return key == "process-type";
  if (line.section == "learning") return learning.count(key) > 0;
  return false;
}

struct Problem {
  std::vector<DescriptionLine> lines;
  std::vector<Dimension> dimensions;
  std::string trainingFile;
  std::string classAttr;
  size_t classColumn = 0;
  size_t columns = 0;
};

// The description with the candidate's settings. With runFiles, the entries
// that a fold run replaces are left out and its own are added; with notes, each
// changed setting is preceded by its note.
std::string render(const Problem& problem, const Candidate& values, bool runFiles,
                   const std::vector<std::string>& notes) {
  std::string out;
  if (runFiles)
    out +=
        "files\ntset-file train.dat\npset-file test.dat\noutput-file run.out\n"
        "log-file run.log\nlog-level 0\n";
  std::vector<bool> written(problem.dimensions.size(), false);
  auto emit = [&](size_t d) {
    written[d] = true;
    const Dimension& dim = problem.dimensions[d];
    if (!notes.empty() && !notes[d].empty()) out += notes[d];
    if (values[d].empty()) return;
    out += dim.key + " " + values[d] + "\n";
  };
  // The pending entries of a section block are written at its end (the first
  // block of the section that the description holds, or a new block at the end
  // of the file).
  std::set<std::string> sectionsSeen;
  auto close_block = [&](const std::string& section) {
    if (section.empty() || sectionsSeen.count(section) > 0) return;
    sectionsSeen.insert(section);
    if (runFiles && section == "process") out += "process-type learn+test\n";
    if (runFiles && section == "learning") out += "final-rules-file run.rul\n";
    for (size_t d = 0; d < problem.dimensions.size(); ++d)
      if (!written[d] && !problem.dimensions[d].attribute &&
          problem.dimensions[d].section == section)
        emit(d);
  };
  std::string current;
  for (const DescriptionLine& line : problem.lines) {
    if (line.header) {
      close_block(current);
      current = line.section;
      out += line.text + "\n";
      continue;
    }
    if (runFiles && replaced_in_runs(line)) continue;
    bool handled = false;
    if (!line.comment && !line.words.empty()) {
      for (size_t d = 0; d < problem.dimensions.size(); ++d) {
        const Dimension& dim = problem.dimensions[d];
        bool match = dim.attribute
                         ? (line.section == "attributes" && line.words[0] == dim.key)
                         : (line.section == dim.section && lower(line.words[0]) == dim.key);
        if (!match) continue;
        handled = true;
        if (written[d]) break;  // a repeated entry: the first one stands for it
        if (dim.attribute) {
          written[d] = true;
          if (!notes.empty()) out += notes[d];
          out += line.words[0] + " R S " + values[d] + "\n";
        } else {
          emit(d);
        }
        break;
      }
    }
    if (!handled) out += line.text + "\n";
  }
  close_block(current);
  for (const std::string section : {"process", "learning", "classification"}) {
    bool pending = (runFiles && section != "classification" && sectionsSeen.count(section) == 0);
    for (size_t d = 0; d < problem.dimensions.size(); ++d)
      if (!written[d] && problem.dimensions[d].section == section && !values[d].empty())
        pending = true;
    if (pending && sectionsSeen.count(section) == 0) {
      out += section + "\n";
      close_block(section);
    }
  }
  return out;
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// The fold files are shared by every candidate's runs: linked into each run's
// folder where the file system allows it, else copied.
void link_or_copy(const std::string& from, const std::string& to) {
  std::error_code failed;
  fs::create_hard_link(from, to, failed);
  if (failed) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// One corvela run: a fold of a repeat for a candidate.
struct Job {
  size_t candidate;
  int repeat;
  int fold;
  std::string dir;
};

struct Runner {
  const TuneOptions& options;
  std::string root;  // the temporary folder
  std::vector<std::vector<std::vector<size_t>>> folds;
  Clock::time_point deadline;
  bool outOfTime = false;
  Clock::time_point start;
  size_t tried = 0;
  double best = -1;

  explicit Runner(const TuneOptions& o) : options(o) {}

  void show_progress() {
    if (!options.progress) return;
    double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    std::fprintf(stderr, "\rcorvela-tune: %zu candidates tried, best so far %s, %.0f s left   ",
                 tried, best < 0 ? "none" : fixed4(best).c_str(), std::max(0.0, left));
    std::fflush(stderr);
  }

  pid_t spawn(const Job& job) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, job.dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = options.corvela;
    std::string argument = "run.cvp";
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
  }

  // Reads the result lines of a fold run's final rule set into score.
  static void add_result(const std::string& path, size_t expected, Score& score) {
    std::ifstream in(path);
    std::string line;
    bool final = false;
    size_t lines = 0;
    while (std::getline(in, line)) {
      if (line.rfind("----", 0) == 0) {
        final = line.rfind("---- output for final rule set", 0) == 0;
        continue;
      }
      std::vector<std::string> words = split_words(line);
      if (!final || words.empty()) continue;
      size_t colon = words[0].find(':');
      if (colon == std::string::npos) continue;
      std::string actual = words[0].substr(0, colon), predicted = words[0].substr(colon + 1);
      ++lines;
      if (predicted == "unclassified")
        ++score.unclassified;
      else if (predicted == actual)
        ++score.correct;
    }
    score.tested += static_cast<long>(lines);
    if (lines != expected) score.ok = false;
  }

  // Runs every fold of every candidate of the batch that has no score yet.
  // Returns false when the time or candidate budget ended the batch (its scores
  // are then not used).
  bool evaluate(const Problem& problem, const std::vector<Candidate>& candidates,
                const std::vector<size_t>& batch, std::vector<Score>& scores) {
    std::vector<Job> jobs;
    std::vector<size_t> fresh;
    for (size_t c : batch) {
      if (scores[c].done || std::find(fresh.begin(), fresh.end(), c) != fresh.end()) continue;
      if (options.maxCandidates > 0 &&
          tried + fresh.size() + 1 > static_cast<size_t>(options.maxCandidates)) {
        outOfTime = true;
        return false;
      }
      fresh.push_back(c);
    }
    for (size_t c : fresh) {
      std::string text = render(problem, candidates[c], true, {});
      for (int r = 0; r < static_cast<int>(folds.size()); ++r)
        for (int f = 0; f < static_cast<int>(folds[r].size()); ++f) {
          Job job{
              c, r, f,
              root + "/c" + std::to_string(c) + "r" + std::to_string(r) + "f" + std::to_string(f)};
          fs::create_directories(job.dir);
          std::string fold = root + "/r" + std::to_string(r) + "f" + std::to_string(f);
          link_or_copy(fold + ".trn", job.dir + "/train.dat");
          link_or_copy(fold + ".tst", job.dir + "/test.dat");
          write_text(job.dir + "/run.cvp", text);
          jobs.push_back(job);
        }
      scores[c] = Score{};
      scores[c].ok = true;
    }
    std::map<pid_t, size_t> running;
    size_t next = 0;
    bool cut = false;
    while (next < jobs.size() || !running.empty()) {
      while (!cut && next < jobs.size() && running.size() < static_cast<size_t>(options.jobs)) {
        pid_t pid = spawn(jobs[next]);
        if (pid < 0) {
          scores[jobs[next].candidate].ok = false;
          ++next;
          continue;
        }
        running[pid] = next++;
      }
      if (running.empty()) break;
      int status = 0;
      pid_t pid = waitpid(-1, &status, WNOHANG);
      if (pid == 0) {
        if (Clock::now() >= deadline) {
          cut = true;
          for (const auto& [child, index] : running) kill(child, SIGKILL);
          for (const auto& [child, index] : running) waitpid(child, &status, 0);
          running.clear();
          break;
        }
        usleep(2000);
        show_progress();
        continue;
      }
      if (pid < 0) break;
      auto it = running.find(pid);
      if (it == running.end()) continue;
      const Job& job = jobs[it->second];
      running.erase(it);
      Score& score = scores[job.candidate];
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) score.ok = false;
      if (score.ok)
        add_result(job.dir + "/run.out",
                   folds[static_cast<size_t>(job.repeat)][static_cast<size_t>(job.fold)].size(),
                   score);
      fs::remove_all(job.dir);
    }
    if (cut) {
      outOfTime = true;
      for (size_t c : fresh) scores[c] = Score{};
      for (const Job& job : jobs) fs::remove_all(job.dir);
      return false;
    }
    for (size_t c : fresh) {
      scores[c].done = true;
      ++tried;
      best = std::max(best, scores[c].accuracy());
    }
    show_progress();
    return true;
  }
};

// The attributes of the description in column order (their words), its class and its
// training file; -1 after a message when the description cannot be read or lacks an entry
// the search needs.
[[nodiscard]] int read_problem(const std::string& name, Problem& problem,
                               std::vector<std::vector<std::string>>& attributes) {
  std::string error;
  if (!read_description(name, problem.lines, error)) {
    std::fprintf(stderr, "corvela-tune: %s\n", error.c_str());
    return -1;
  }
  size_t lineNumber = 0, classAttrLine = 0;
  for (const DescriptionLine& line : problem.lines) {
    ++lineNumber;
    if (line.comment || line.header || line.words.empty()) continue;
    std::string key = lower(line.words[0]);
    if (line.section == "attributes") attributes.push_back(line.words);
    if (line.section == "files" && key == "tset-file" && line.words.size() > 1)
      problem.trainingFile = line.words[1];
    if (line.section == "process" && key == "class-attr" && line.words.size() > 1) {
      problem.classAttr = line.words[1];
      classAttrLine = lineNumber;
    }
  }
  if (problem.trainingFile.empty()) {
    std::fprintf(stderr, "corvela-tune: %s: no tset-file entry in the files section\n",
                 name.c_str());
    return -1;
  }
  if (problem.classAttr.empty()) {
    std::fprintf(stderr, "corvela-tune: %s: no class-attr entry in the process section\n",
                 name.c_str());
    return -1;
  }
  bool found = false;
  for (size_t a = 0; a < attributes.size(); ++a)
    if (attributes[a][0] == problem.classAttr) {
      problem.classColumn = a;
      found = true;
    }
  if (!found) {
    std::fprintf(stderr, "corvela-tune: %s:%zu: class-attr %s is not an attribute\n", name.c_str(),
                 classAttrLine, problem.classAttr.c_str());
    return -1;
  }
  problem.columns = attributes.size();
  return 0;
}

// The dimensions: each numeric attribute with intervals chosen from the training set (the
// class excepted), then the learning and classification settings. The description's own
// value of each joins its options last when it is none of them.
void add_dimensions(Problem& problem, const std::vector<std::vector<std::string>>& attributes) {
  for (const auto& words : attributes) {
    if (words.size() < 4 || words[1] != "R" || words[2] != "S" || words[0] == problem.classAttr)
      continue;
    Dimension dim;
    dim.section = "attributes";
    dim.key = words[0];
    dim.attribute = true;
    dim.original = join(words, 3);
    dim.options = scheme_options();
    problem.dimensions.push_back(dim);
  }
  for (const auto& [key, values] : setting_options()) {
    Dimension dim;
    dim.section = section_of(key);
    dim.key = key;
    for (const DescriptionLine& line : problem.lines)
      if (!line.comment && !line.header && !line.words.empty() && line.section == dim.section &&
          lower(line.words[0]) == key) {
        dim.original = join(line.words, 1);
        break;
      }
    dim.options = values;
    problem.dimensions.push_back(dim);
  }
  for (Dimension& dim : problem.dimensions)
    if (std::find(dim.options.begin(), dim.options.end(), dim.original) == dim.options.end())
      dim.options.push_back(dim.original);  // the description's own value, ranked last
}

// The training lines (blank ones skipped), and the class word of each; -1 after a message
// when the file cannot be opened or a line has other than one field per attribute.
[[nodiscard]] int read_training(const Problem& problem, std::vector<std::string>& trainingLines,
                                std::vector<std::string>& classOfLine) {
  std::ifstream training(problem.trainingFile);
  if (!training || fs::is_directory(problem.trainingFile)) {
    std::fprintf(stderr, "corvela-tune: %s: the training file cannot be opened\n",
                 problem.trainingFile.c_str());
    return -1;
  }
  std::string text;
  size_t number = 0;
  while (std::getline(training, text)) {
    ++number;
    std::vector<std::string> words = split_words(text);
    if (words.empty()) continue;
    if (words.size() != problem.columns) {
      std::fprintf(stderr, "corvela-tune: %s:%zu: %zu fields where the description has %zu\n",
                   problem.trainingFile.c_str(), number, words.size(), problem.columns);
      return -1;
    }
    trainingLines.push_back(text);
    classOfLine.push_back(words[problem.classColumn]);
  }
  return 0;
}

// Starts the clock of the budget, makes the temporary folder and writes the training and
// test file of every fold of every repeat into it; -1 after a message when the folder or a
// file cannot be made (a folder that was made is removed again).
[[nodiscard]] int start_runner(Runner& runner, int repeats,
                               const std::vector<std::string>& trainingLines,
                               const std::vector<std::string>& classOfLine) {
  const TuneOptions& options = runner.options;
  runner.start = Clock::now();
  runner.deadline = runner.start +
                    std::chrono::milliseconds(static_cast<long long>(options.budgetSeconds * 1000));
  char pattern[] = "/tmp/corvela-tune-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::fprintf(stderr, "corvela-tune: cannot make a temporary folder: %s\n",
                 std::strerror(errno));
    return -1;
  }
  runner.root = pattern;
  runner.folds = make_folds(classOfLine, options.folds, repeats, options.seed);
  for (size_t r = 0; r < runner.folds.size(); ++r)
    for (size_t f = 0; f < runner.folds[r].size(); ++f) {
      std::string base = runner.root + "/r" + std::to_string(r) + "f" + std::to_string(f);
      std::string train, test;
      std::vector<bool> inFold(trainingLines.size(), false);
      for (size_t i : runner.folds[r][f]) inFold[i] = true;
      for (size_t i = 0; i < trainingLines.size(); ++i)
        (inFold[i] ? test : train) += trainingLines[i] + "\n";
      if (!write_text(base + ".trn", train) || !write_text(base + ".tst", test)) {
        std::fprintf(stderr, "corvela-tune: cannot write the fold files in %s\n",
                     runner.root.c_str());
        fs::remove_all(runner.root);
        return -1;
      }
    }
  return 0;
}

// The candidates met so far, with their scores, and the order that chooses among them.
struct Search {
  const Problem& problem;
  double tolerance;  // one training line's worth of accuracy: the noise of the figure
  std::vector<Candidate> candidates;
  std::vector<Score> scores;
  std::vector<std::string> starts;  // the starting point whose climb first met each

  // The index of c among the candidates; a new one is added, not yet scored.
  size_t index_of(const Candidate& c, const std::string& start) {
    for (size_t i = 0; i < candidates.size(); ++i)
      if (candidates[i] == c) return i;
    candidates.push_back(c);
    scores.emplace_back();
    starts.push_back(start);
    return candidates.size() - 1;
  }

  // The sum of the ranks of c's values among their options: the lower, the simpler.
  size_t rank(const Candidate& c) const {
    size_t sum = 0;
    for (size_t d = 0; d < c.size(); ++d) {
      const auto& values = problem.dimensions[d].options;
      sum += static_cast<size_t>(std::find(values.begin(), values.end(), c[d]) - values.begin());
    }
    return sum;
  }

  // True when candidate a beats b: a scored and b not, a more accurate by more than the
  // tolerance, or as accurate within it and simpler.
  bool better(size_t a, size_t b) const {
    double sa = scores[a].accuracy(), sb = scores[b].accuracy();
    if (!scores[a].ok) return false;
    if (!scores[b].ok) return true;
    if (sa > sb + tolerance) return true;
    if (sa + tolerance < sb) return false;
    return rank(candidates[a]) < rank(candidates[b]);
  }
};

// The starting points: the description's own settings, then each general start laid over
// them.
std::vector<std::pair<std::string, Candidate>> start_points(const Problem& problem,
                                                            const Candidate& own) {
  std::vector<std::pair<std::string, Candidate>> startPoints = {{"own", own}};
  for (size_t s = 0; s < general_starts().size(); ++s) {
    Candidate c = own;
    for (const auto& [key, value] : general_starts()[s])
      for (size_t d = 0; d < problem.dimensions.size(); ++d)
        if ((key == "*" && problem.dimensions[d].attribute) ||
            (!problem.dimensions[d].attribute && problem.dimensions[d].key == key))
          c[d] = value;
    startPoints.emplace_back("general" + std::to_string(s + 1), c);
  }
  return startPoints;
}

// The steps of a pass: one scheme for every numeric attribute at once (-1), then each
// learning and classification setting, then each attribute's own scheme (dimension
// indices).
std::vector<int> search_steps(const Problem& problem) {
  std::vector<int> steps;
  bool anyAttribute = false;
  for (const Dimension& dim : problem.dimensions) anyAttribute = anyAttribute || dim.attribute;
  if (anyAttribute) steps.push_back(-1);
  for (size_t d = 0; d < problem.dimensions.size(); ++d)
    if (!problem.dimensions[d].attribute) steps.push_back(static_cast<int>(d));
  for (size_t d = 0; d < problem.dimensions.size(); ++d)
    if (problem.dimensions[d].attribute) steps.push_back(static_cast<int>(d));
  return steps;
}

// The candidates of one step from state: every value of the step's setting, the others
// held, from the simplest value on.
std::vector<size_t> step_batch(Search& search, const Candidate& state, int step,
                               const std::string& startName) {
  const Problem& problem = search.problem;
  std::vector<size_t> batch;
  const std::vector<std::string>& values =
      step < 0 ? scheme_options() : problem.dimensions[static_cast<size_t>(step)].options;
  for (const std::string& value : values) {
    Candidate c = state;
    for (size_t d = 0; d < c.size(); ++d)
      if (step < 0 ? problem.dimensions[d].attribute : d == static_cast<size_t>(step)) c[d] = value;
    batch.push_back(search.index_of(c, startName));
  }
  return batch;
}

// One climb from a starting point, at most four passes of every step, ending early after a
// pass that changed nothing. Returns false when the budget ended before the starting point
// itself was scored; else true, with the candidate reached in stateIndex and, in notes, the
// score that chose each setting it changed.
bool climb(Runner& runner, Search& search, const std::vector<int>& steps,
           const std::string& startName, const Candidate& startPoint, size_t& stateIndex,
           std::vector<std::string>& notes) {
  const Problem& problem = search.problem;
  std::vector<Score>& scores = search.scores;
  Candidate state = startPoint;
  stateIndex = search.index_of(state, startName);
  if (!runner.evaluate(problem, search.candidates, {stateIndex}, scores)) return false;
  for (int pass = 0; pass < 4 && !runner.outOfTime; ++pass) {
    bool changed = false;
    for (int step : steps) {
      if (runner.outOfTime) break;
      std::vector<size_t> batch = step_batch(search, state, step, startName);
      if (!runner.evaluate(problem, search.candidates, batch, scores)) break;
      double top = -1;
      for (size_t c : batch)
        if (scores[c].ok) top = std::max(top, scores[c].accuracy());
      if (top < 0) continue;
      size_t pick = stateIndex;
      for (size_t c : batch)  // options run from the simplest on
        if (scores[c].ok && scores[c].accuracy() >= top - search.tolerance) {
          pick = c;
          break;
        }
      if (pick == stateIndex ||
          (scores[stateIndex].ok && !search.better(pick, stateIndex) && step < 0))
        continue;
      changed = true;
      for (size_t d = 0; d < state.size(); ++d)
        if (search.candidates[pick][d] != state[d]) notes[d] = fixed4(scores[pick].accuracy());
      state = search.candidates[pick];
      stateIndex = pick;
    }
    if (!changed) break;
  }
  return true;
}

// The search: from each starting point, coordinate by coordinate, every value of one
// setting with the others held; the best value is kept, and among values whose scores lie
// within one training line's worth of the best (the noise of the figure) the simplest.
// Returns the best candidate met, with the notes of the climb that reached it in bestNotes.
size_t run_search(Runner& runner, Search& search, const Candidate& own, size_t ownIndex,
                  std::vector<std::string>& bestNotes) {
  const Problem& problem = search.problem;
  size_t bestIndex = ownIndex;
  std::vector<int> steps = search_steps(problem);
  for (const auto& [startName, startPoint] : start_points(problem, own)) {
    if (runner.outOfTime) break;
    std::vector<std::string> notes(problem.dimensions.size());
    size_t stateIndex = 0;
    if (!climb(runner, search, steps, startName, startPoint, stateIndex, notes)) break;
    if (search.better(stateIndex, bestIndex)) {
      bestIndex = stateIndex;
      bestNotes = notes;
    }
  }
  return bestIndex;
}

// The table of every candidate scored, in the order they were met, for NAME.tune.csv.
std::string candidates_table(const Search& search) {
  const std::vector<Score>& scores = search.scores;
  std::string csv = "candidate,start,status,accuracy,correct,tested,unclassified";
  for (const Dimension& dim : search.problem.dimensions) csv += "," + csv_field(dim.key);
  csv += "\n";
  for (size_t c = 0; c < search.candidates.size(); ++c) {
    if (!scores[c].done) continue;
    csv += std::to_string(c) + "," + search.starts[c] + "," + (scores[c].ok ? "ok" : "failed") +
           "," + (scores[c].ok ? fixed4(scores[c].accuracy()) : "") + "," +
           std::to_string(scores[c].correct) + "," + std::to_string(scores[c].tested) + "," +
           std::to_string(scores[c].unclassified);
    for (const std::string& value : search.candidates[c])
      csv += "," + (value.empty() ? std::string("(default)") : csv_field(value));
    csv += "\n";
  }
  return csv;
}

// The tuned description: a heading that says how the choice was scored, then the
// description with the chosen settings, each changed one preceded by a note of the score
// that chose it.
std::string tuned_description(const Search& search, const Candidate& own, size_t ownIndex,
                              size_t bestIndex, const std::vector<std::string>& bestNotes,
                              const std::string& how) {
  const Problem& problem = search.problem;
  const Score& ownScore = search.scores[ownIndex];
  const Score& bestScore = search.scores[bestIndex];
  std::vector<std::string> notes(problem.dimensions.size());
  const Candidate& chosen = search.candidates[bestIndex];
  for (size_t d = 0; d < problem.dimensions.size(); ++d) {
    if (chosen[d] == own[d]) continue;
    std::string was = own[d].empty() ? "not set (the default)" : "was \"" + own[d] + "\"";
    std::string score = bestNotes[d].empty() ? fixed4(bestScore.accuracy()) : bestNotes[d];
    notes[d] = "* corvela-tune: " + was + "; chosen at a cross-validated accuracy of " + score +
               (chosen[d].empty() ? " by leaving the entry out" : "") + "\n";
  }
  return "* Settings chosen by corvela-tune by " + how + ":\n* accuracy " +
         fixed4(bestScore.accuracy()) + " (the description's own settings: " +
         (ownScore.ok ? fixed4(ownScore.accuracy()) : std::string("failed")) +
         "). This is not a test result: run corvela on this file for one.\n" +
         render(problem, chosen, false, notes);
}

// The summary on standard output: both scores, the candidates tried, each changed setting
// and the files written.
void print_summary(const Runner& runner, const Search& search, const Candidate& own,
                   size_t ownIndex, size_t bestIndex, const std::string& how,
                   const std::string& tunedPath, const std::string& tablePath) {
  const Problem& problem = search.problem;
  const Score& ownScore = search.scores[ownIndex];
  const Candidate& chosen = search.candidates[bestIndex];
  std::printf("Accuracy by %s:\n", how.c_str());
  std::printf("  the description's own settings: %s\n",
              ownScore.ok ? fixed4(ownScore.accuracy()).c_str() : "failed");
  std::printf("  the chosen settings:            %s\n",
              fixed4(search.scores[bestIndex].accuracy()).c_str());
  std::printf("%zu candidates tried%s; the test file was not used.\n", runner.tried,
              runner.outOfTime ? " (the budget ended the search)" : "");
  for (size_t d = 0; d < problem.dimensions.size(); ++d)
    if (chosen[d] != own[d])
      std::printf("  %s: %s -> %s\n", problem.dimensions[d].key.c_str(),
                  own[d].empty() ? "(default)" : own[d].c_str(),
                  chosen[d].empty() ? "(default)" : chosen[d].c_str());
  std::printf("Wrote %s and %s\n", tunedPath.c_str(), tablePath.c_str());
}

}  // namespace

bool read_description(const std::string& path, std::vector<DescriptionLine>& lines,
                      std::string& error) {
  std::ifstream in(path);
  if (!in || fs::is_directory(path)) {
    error = path + ": cannot be opened";
    return false;
  }
  std::string text, section;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    DescriptionLine line;
    line.text = text;
    line.words = split_words(text);
    if (!line.words.empty() && line.words[0][0] == '*') line.comment = true;
    if (!line.comment && line.words.size() == 1) {
      line.header = true;
      section = lower(line.words[0]);
    }
    line.section = section;
    lines.push_back(line);
  }
  return true;
}

std::vector<std::vector<std::vector<size_t>>> make_folds(
    const std::vector<std::string>& classOfLine, int folds, int repeats, unsigned seed) {
  // Lines are dealt to the folds class by class, in a seeded order within each
  // class, so every fold holds about its share of each class. The draw uses
  // only the 32-bit outputs of std::mt19937, which the standard fixes, so a
  // seed gives the same folds everywhere.
  std::mt19937 random(seed);
  std::vector<std::string> classes;
  for (const std::string& c : classOfLine)
    if (std::find(classes.begin(), classes.end(), c) == classes.end()) classes.push_back(c);
  std::vector<std::vector<std::vector<size_t>>> result;
  for (int r = 0; r < repeats; ++r) {
    std::vector<std::vector<size_t>> foldLines(static_cast<size_t>(folds));
    size_t dealt = 0;
    for (const std::string& c : classes) {
      std::vector<size_t> members;
      for (size_t i = 0; i < classOfLine.size(); ++i)
        if (classOfLine[i] == c) members.push_back(i);
      for (size_t i = members.size(); i > 1; --i) {
        size_t j = static_cast<size_t>(random() % i);
        std::swap(members[i - 1], members[j]);
      }
      for (size_t m : members) foldLines[dealt++ % static_cast<size_t>(folds)].push_back(m);
    }
    for (auto& fold : foldLines) std::sort(fold.begin(), fold.end());
    result.push_back(foldLines);
  }
  return result;
}

int run_tuner(const TuneOptions& options) {
  Problem problem;
  std::vector<std::vector<std::string>> attributes;
  const std::string& name = options.description;
  if (read_problem(name, problem, attributes) < 0) return 1;
  add_dimensions(problem, attributes);
  std::vector<std::string> trainingLines, classOfLine;
  if (read_training(problem, trainingLines, classOfLine) < 0) return 1;
  int repeats = options.repeats > 0 ? options.repeats : (trainingLines.size() < 300 ? 3 : 1);
  if (trainingLines.size() < static_cast<size_t>(options.folds)) {
    std::fprintf(stderr, "corvela-tune: %s: %zu lines cannot make %d folds\n",
                 problem.trainingFile.c_str(), trainingLines.size(), options.folds);
    return 1;
  }
  Runner runner(options);
  if (start_runner(runner, repeats, trainingLines, classOfLine) < 0) return 1;

  Search search{problem, 1.0 / static_cast<double>(trainingLines.size()) + 1e-9, {}, {}, {}};
  Candidate own;
  for (const Dimension& dim : problem.dimensions) own.push_back(dim.original);
  size_t ownIndex = search.index_of(own, "own");
  runner.evaluate(problem, search.candidates, {ownIndex}, search.scores);
  std::vector<std::string> bestNotes(problem.dimensions.size());
  size_t bestIndex = run_search(runner, search, own, ownIndex, bestNotes);
  if (options.progress) std::fprintf(stderr, "\n");

  // The report: the tuned description, the table of candidates and a summary.
  fs::remove_all(runner.root);
  std::string base = name;
  if (base.size() > 4 && base.ends_with(".cvp")) base.resize(base.size() - 4);
  std::string tunedPath = base + ".tuned.cvp", tablePath = base + ".tune.csv";
  std::string how = std::to_string(options.folds) + "-fold cross-validation" +
                    (repeats > 1 ? " repeated " + std::to_string(repeats) + " times" : "") +
                    " on the training file " + problem.trainingFile + " only (seed " +
                    std::to_string(options.seed) + "), unclassified lines counted as errors";
  if (!write_text(tablePath, candidates_table(search))) {
    std::fprintf(stderr, "corvela-tune: %s: cannot be written\n", tablePath.c_str());
    return 1;
  }
  if (!search.scores[bestIndex].ok) {
    std::fprintf(stderr,
                 "corvela-tune: no candidate ran its cross-validation to the end "
                 "without a "
                 "failing run within the budget; %s lists the candidates tried\n",
                 tablePath.c_str());
    return 1;
  }
  if (!write_text(tunedPath, tuned_description(search, own, ownIndex, bestIndex, bestNotes, how))) {
    std::fprintf(stderr, "corvela-tune: %s: cannot be written\n", tunedPath.c_str());
    return 1;
  }
  print_summary(runner, search, own, ownIndex, bestIndex, how, tunedPath, tablePath);
  return 0;
}

}  // namespace corvela_tune
