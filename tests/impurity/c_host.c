/* A small host program written in C: it defines what the impurity library expects of its
 * host, links only the archive and the maths library, and checks a few hand-computed
 * results. Prints each failed check and exits 1 when any failed, else prints "ok". */

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "impurity/impurity.h"

/* Host state the library reads and writes through these exact names, so they keep external
   linkage. */
int no_of_categories;
int *left_count;
int *right_count;
int no_of_dimensions;
float *coeff_array;
int coeff_modified;

/* Holds only the latest error text; strncpy writes at most 255 bytes, so the final byte stays zero
   from static storage. */
static char last_error[256];
/* Raised by ivector and lowered by free_ivector, so 0 means every array handed out was given back. */
static int live_arrays;

void error(const char *text) { strncpy(last_error, text, sizeof last_error - 1); }

/* Ignores low and allocates zeroed indices 0..high, so any index up to high stays inside the
   block. */
int *ivector(int low, int high) {
  (void)low;
  live_arrays++;
  return calloc((size_t)high + 1, sizeof(int));
}

void free_ivector(int *v, int low, int high) {
  (void)low;
  (void)high;
  live_arrays--;
  free(v);
}

float mylog2(double x) { return (float)log2(x); }

static int failures;

/* Counts a failure and carries on, so every check runs and the exit status reflects all of them. */
static void check(int ok, const char *what) {
  if (!ok) {
    printf("failed: %s\n", what);
    failures++;
  }
}

static int left_slots[4];
static int right_slots[4];

/* Copies n counts given from index 0 into slots 1..n; n must be at most 3, the slots' last index. */
static void use_counts(int n, const int *left, const int *right) {
  int i;
  no_of_categories = n;
  for (i = 1; i <= n; i++) {
    left_slots[i] = left[i - 1];
    right_slots[i] = right[i - 1];
  }
}

int main(void) {
  /* Alternating categories over sorted coordinates put one of each category on either side of x =
     0. */
  static const float xs[4] = {-2.0f, -1.0f, 1.0f, 2.0f};
  static const int categories[4] = {1, 2, 1, 2};
  float dims[4][2];
  float coefficients[3] = {0.0f, 1.0f, 0.0f}; /* the hyperplane x */
  ImpurityPoint records[4];
  ImpurityPoint *points[5];
  int i;

  left_count = left_slots;
  right_count = right_slots;
  no_of_categories = 2;
  no_of_dimensions = 1;
  /* Index 1 multiplies the single coordinate and index 2 is the constant term. */
  coeff_array = coefficients;
  points[0] = NULL;
  for (i = 0; i < 4; i++) {
    dims[i][1] = xs[i];
    records[i].dimension = dims[i];
    records[i].category = categories[i];
    /* Placeholder values that set_counts recomputes because coeff_modified is set below. */
    records[i].val = 0.0;
    points[i + 1] = &records[i];
  }

  /* Stale values: a warning on stderr, then -2, -1 left and 1, 2 right, one of each
   * category on each side. */
  coeff_modified = 1;
  set_counts(points, 4, 1);
  check(coeff_modified == 0 && records[0].val == -2.0, "values recomputed");
  check(left_count[1] == 1 && left_count[2] == 1, "left counts");
  check(right_count[1] == 1 && right_count[2] == 1, "right counts");
  check(compute_impurity(4) == FLT_MAX, "identical sides have no twoing value");
  check(info_gain() == FLT_MAX, "identical sides have no gain");
  check(gini_index() == 0.5f, "gini of half-and-half sides");
  check(maxminority() == 1.0f && summinority() == 2.0f, "minorities");
  check(variance() == 1.0f, "variance of two categories");
  check(stop_splitting() == 0, "not a perfect split");

  {
    static const int left[2] = {5, 0};
    static const int right[2] = {0, 5};
    use_counts(2, left, right);
    check(twoing() == 4.0f, "twoing of two pure sides of 5");
    check(compute_impurity(10) == 0.0f, "perfect split");
    /* Counts summing to 10 against 11 points are reported through error() but still score as a
       perfect split. */
    check(compute_impurity(11) == 0.0f, "perfect split with miscounted points");
    check(
        strcmp(last_error, "Compute_Impurity: Left_Count and Right_Count not correctly set.") == 0,
        "inconsistent counts reported");
  }
  {
    static const int left[3] = {3, 0, 1};
    static const int right[3] = {1, 0, 3};
    use_counts(3, left, right);
    check(variance() == 1.5f, "variance over sorted counts");
    /* variance ranks sorted counts yet leaves the host arrays in their original order. */
    check(left_count[1] == 3 && left_count[3] == 1 && right_count[3] == 3, "counts restored");
    check(live_arrays == 0, "copies released");
    /* Right slots hold 1, 0, 3, so the largest sits at index 3. */
    check(largest_element(right_count, 3) == 3, "largest element");
    reset_counts();
    check(left_count[1] == 0 && right_count[3] == 0, "counts reset");
  }
  {
    int a = 2;
    int b = 5;
    /* Returns the difference a - b: 2 - 5 = -3. */
    check(var_compare(&a, &b) == -3, "var_compare");
  }
  /* set_counts cleared coeff_modified, so the values stay as computed; this call's effect is not
     checked. */
  find_values(points, 4);
  if (failures == 0) printf("ok\n");
  return failures == 0 ? 0 : 1;
}
