#!/usr/bin/env bash
# Makes the examples: the iris, wine and breast-cancer data from the CSV files that Debian's
# python3-sklearn package ships, each turned into a CSV file with a header row, imported by
# corvela-import (imported.cvp), its settings chosen by corvela-tune on the training part
# with a fixed budget of candidates (corvela.cvp), run by corvela, and described in a README
# that shows what the run printed.
# The weather example's files are written by hand; only its README is made here.
# Run from anywhere; installs python3-sklearn with apt-get when its data is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
data=/usr/lib/python3/dist-packages/sklearn/datasets/data
if [ ! -f "$data/iris.csv" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q python3-sklearn
fi
bash scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target corvela corvela-import corvela-tune corvela-report

# The package's files begin with a line "rows,columns,class names..." and give each row's
# class as a number; this writes the header row and the class names instead.
# to_csv SOURCE HEADER
to_csv() {
  awk -F, -v header="$2" 'BEGIN { OFS = "," }
    NR == 1 { for (i = 3; i <= NF; i++) name[i - 3] = $i; print header; next }
    { $NF = name[$NF]; print }' "$1" | tr -d '\r'
}

# run_example FOLDER NAME: runs corvela on a copy of the folder and keeps its log.
run_example() {
  local work
  work="$(mktemp -d "${TMPDIR:-/tmp}/corvela-example-XXXXXX")"
  cp "examples/$1"/*.cvp "examples/$1"/*.trn "examples/$1"/*.tst "$work/"
  (cd "$work" && "$root/build/corvela" >/dev/null)
  cp "$work/$2.log" "$work/run.log"
  echo "$work/run.log"
}

# The rules listing and the test result of a run's log, as the README shows them.
rules_of() { sed -n '/^Rules in line form/,/^Number of nodes out/p' "$1" | sed '$d'; }
result_of() { sed -n '/^Classification Table:/,/^FINAL RULE SET/p' "$1"; }

# write_readme FOLDER NAME TITLE ABOUT FILES
write_readme() {
  local log
  log="$(run_example "$1" "$2")"
  {
    echo "# $3"
    echo
    echo "$4"
    echo
    echo "## Files"
    echo
    echo "$5"
    echo
    echo "## Run it"
    echo
    echo '```sh'
    echo "cd examples/$1"
    echo "../../build/corvela"
    echo '```'
    echo
    echo "\`corvela\` reads \`corvela.cvp\` when it is given no argument. It writes the rules to"
    echo "\`$2.rul\`, one result line per test row to \`$2.out\` and everything else to \`$2.log\`."
    echo
    echo "## Rules learned"
    echo
    echo "Each rule is its conditions and its class, then its support (rows of its class / rows"
    echo "it covers), its significance, its utility, its class counts and its new counts."
    echo
    echo '```'
    rules_of "$log"
    echo '```'
    echo
    echo "## Test result"
    echo
    echo "Rows are the predicted classes, columns the true ones; \`NC\` counts the test rows no"
    echo "rule classified. PCC, the share of correct predictions, counts only the classified rows."
    echo
    echo '```'
    result_of "$log"
    echo '```'
  } >"examples/$1/README.md"
  rm -r "$(dirname "$log")"
}

# The fixed budget of the tuner: a number of candidates, not a time, so that the choice is
# the same on any machine (the time budget is set far above what the search needs).
CANDIDATES=300

IMPORTED="\`corvela.cvp\` is \`imported.cvp\` with the settings that
  \`corvela-tune imported.cvp --max-candidates $CANDIDATES --seed 1\` chose by 5-fold
  cross-validation on the training part alone (the changed lines say so in a comment, with
  the figure that chose them); the test part was not used."

# The test result of a description of the folder, for the README: the last line of the log,
# and the accuracy over all test rows (unclassified ones count as wrong) by corvela-report.
# test_result FOLDER NAME DESCRIPTION
test_result() {
  local work
  work="$(mktemp -d "${TMPDIR:-/tmp}/corvela-example-XXXXXX")"
  cp "examples/$1/$3" "examples/$1"/*.trn "examples/$1"/*.tst "$work/"
  (cd "$work" && "$root/build/corvela" "$3" >/dev/null)
  printf '`%s`, accuracy over all test rows %s' "$(grep '^FINAL RULE SET' "$work/$2.log")" \
    "$("$root/build/corvela-report" "$work/$2.out" --format csv | sed -n 's/^accuracy,,,//p')"
  rm -r "$work"
}

# import_example FOLDER NAME SOURCE HEADER
import_example() {
  mkdir -p "examples/$1"
  to_csv "$data/$3" "$4" >"examples/$1/$2.csv"
  said="$(cd "examples/$1" && "$root/build/corvela-import" "$2.csv" --name "$2" --description imported.cvp)"
  (cd "examples/$1" &&
    "$root/build/corvela-tune" imported.cvp --max-candidates "$CANDIDATES" --budget 100000 \
      --seed 1 >/dev/null &&
    sed 's/^\* Run it with: corvela imported.cvp$/* Run it with: corvela corvela.cvp/' \
      imported.tuned.cvp >corvela.cvp &&
    rm imported.tuned.cvp imported.tune.csv)
  before="$(test_result "$1" "$2" imported.cvp)"
  after="$(test_result "$1" "$2" corvela.cvp)"
}

import_example iris iris iris.csv "sepal_length,sepal_width,petal_length,petal_width,species"
write_readme iris iris "Iris" \
"Fisher's iris data: 150 flowers, 50 of each of three species (setosa, versicolor, virginica),
with four measurements in centimetres: sepal length and width, petal length and width.

Source: \`$data/iris.csv\` of Debian's \`python3-sklearn\`
package, a copy of the Iris data set of the UCI Machine Learning Repository (R. A. Fisher, 1936), which the repository offers under
the Creative Commons Attribution 4.0 licence. The package is under the BSD 3-clause licence." \
"- \`iris.csv\`: the data with a header row, made from the package's file by
  \`scripts/make_examples.sh\`.
- \`iris.trn\`, \`iris.tst\` and \`imported.cvp\`: written by
  \`corvela-import iris.csv --name iris --description imported.cvp\`, which keeps a third of each
  species for testing (seed 1) and says: \`$said\`.
  $IMPORTED
  On the test part the importer's settings give $before; the tuned ones give $after."

import_example wine wine wine_data.csv \
  "alcohol,malic_acid,ash,alcalinity_of_ash,magnesium,total_phenols,flavanoids,nonflavanoid_phenols,proanthocyanins,color_intensity,hue,od280/od315_of_diluted_wines,proline,cultivar"
write_readme wine wine "Wine recognition" \
"178 wines grown in one region of Italy from three cultivars (59, 71 and 48 wines), with 13
results of a chemical analysis each: alcohol, malic acid, ash, alcalinity of ash, magnesium,
total phenols, flavanoids, nonflavanoid phenols, proanthocyanins, colour intensity, hue,
OD280/OD315 of diluted wines and proline.

Source: \`$data/wine_data.csv\` of Debian's \`python3-sklearn\`
package, a copy of the Wine data set of the UCI Machine Learning Repository (M. Forina et al., 1988), which the repository offers
under the Creative Commons Attribution 4.0 licence. The package is under the BSD 3-clause
licence. The cultivars are named \`class_0\`, \`class_1\` and \`class_2\` as in the package." \
"- \`wine.csv\`: the data with a header row, made from the package's file by
  \`scripts/make_examples.sh\`.
- \`wine.trn\`, \`wine.tst\` and \`imported.cvp\`: written by
  \`corvela-import wine.csv --name wine --description imported.cvp\`, which keeps a third of each
  cultivar for testing (seed 1) and says: \`$said\`.
  $IMPORTED
  On the test part the importer's settings give $before; the tuned ones give $after."

bc_header="mean radius,mean texture,mean perimeter,mean area,mean smoothness,mean compactness,mean concavity,mean concave points,mean symmetry,mean fractal dimension"
bc_header="$bc_header,radius error,texture error,perimeter error,area error,smoothness error,compactness error,concavity error,concave points error,symmetry error,fractal dimension error"
bc_header="$bc_header,worst radius,worst texture,worst perimeter,worst area,worst smoothness,worst compactness,worst concavity,worst concave points,worst symmetry,worst fractal dimension,diagnosis"
import_example breast-cancer breast_cancer breast_cancer.csv "$bc_header"
write_readme breast-cancer breast_cancer "Wisconsin breast cancer (diagnostic)" \
"569 breast masses, 212 malignant and 357 benign, each described by 30 numbers computed from a
digitized image of a fine needle aspirate: the mean, the standard error and the worst value of
ten features of the cell nuclei (radius, texture, perimeter, area, smoothness, compactness,
concavity, concave points, symmetry, fractal dimension).

Source: \`$data/breast_cancer.csv\` of Debian's \`python3-sklearn\`
package, a copy of the Breast Cancer Wisconsin (Diagnostic) data set of the UCI Machine Learning Repository (W. H. Wolberg,
W. N. Street and O. L. Mangasarian, 1995), which the repository offers under the Creative
Commons Attribution 4.0 licence. The package is under the BSD 3-clause licence." \
"- \`breast_cancer.csv\`: the data with a header row (the column names hold blanks, which the
  importer turns into underscores), made from the package's file by \`scripts/make_examples.sh\`.
- \`breast_cancer.trn\`, \`breast_cancer.tst\` and \`imported.cvp\`: written by
  \`corvela-import breast_cancer.csv --name breast_cancer --description imported.cvp\`, which keeps a
  third of each diagnosis for testing (seed 1) and says: \`$said\`.
  $IMPORTED
  On the test part the importer's settings give $before; the tuned ones give $after."

write_readme weather weather "Weather" \
"The classic toy problem: days of weather and whether the game was played, with a nominal
outlook and windiness, numeric temperature and humidity cut by hand into intervals, and a day
number that is read and ignored. 14 days train and 6 other days test.

The data is made up for teaching and free of terms." \
"- \`weather.trn\`, \`weather.tst\`: the data files, written by hand.
- \`corvela.cvp\`: the problem description, written by hand: manual intervals (\`R M\`),
  \`min-percent-support 80\`, at most 3 conditions a rule."
