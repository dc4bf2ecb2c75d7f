/* The impurity library: measures that score a two-way split of labelled points, and the
 * bookkeeping that places the points of an oblique split on its two sides. A host
 * decision-tree program links build/libimpurity.a and defines every symbol listed under
 * "Host side" below. Usable from C and C++; everything here has C linkage. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Host side: records, globals and functions the host program defines ---- */

/* One labelled point, owned by the host. The field order is part of the interface. */
typedef struct ImpurityPoint {
  float *dimension; /* attribute values, indexed 1 to no_of_dimensions */
  int category;     /* 1 to no_of_categories */
  double val;       /* value of the current hyperplane at the point; negative means left */
} ImpurityPoint;

extern int no_of_categories; /* categories are numbered 1 to no_of_categories */
extern int *left_count;      /* per-category counts of the left side, indexed 1 to n */
extern int *right_count;     /* per-category counts of the right side, indexed 1 to n */
extern int no_of_dimensions; /* d */
extern float *coeff_array;   /* hyperplane coefficients 1 to d + 1; d + 1 is the constant */
extern int coeff_modified;   /* 1 when coeff_array changed since the val fields were set */

/* Reports a failure to the host; whether the run goes on is the host's decision. */
void error(const char *text);
/* An int array usable at indices low..high, and its release. */
int *ivector(int low, int high);
void free_ivector(int *v, int low, int high);
/* Base-2 logarithm as a float. */
float mylog2(double x);

/* ---- Library side: what libimpurity.a exports ---- */

/* Split measures: each reads left_count and right_count and returns a float where a
 * smaller value means a better split. */
float maxminority(void);
float summinority(void);
float variance(void);
float info_gain(void);
float gini_index(void);
float twoing(void);
/* qsort comparison of two ints (pointed to by a and b): returns *a - *b, ascending. */
int var_compare(const void *a, const void *b);

/* Split bookkeeping. Point sets are arrays of pointers indexed 1 to n. */
float compute_impurity(int no_of_points);
void set_counts(ImpurityPoint **points, int no_of_points, int flag);
void reset_counts(void);
int largest_element(const int *array, int n);
int stop_splitting(void);
void find_values(ImpurityPoint **points, int no_of_points);

#ifdef __cplusplus
}
#endif
