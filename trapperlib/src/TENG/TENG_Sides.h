#pragma once
// Side values: what is visible on one side of an arc or at a point (0 paper,
// an object, a composite of one object per ink, or a stacked entry of a base
// and special objects on top); their algebra, look-alike classes, the side
// table and the identities of borders.
#include <vector>

#include "TENG/TENG_Context.h"
#include "TPDF/TPDF_BoundaryID.h"

int upper_object(const TENG_Context& c, int a, int b);
int sides_equal(TENG_Context& c, int a, int b, int members);
int sides_equal_on_trapped_inks(TENG_Context& c, int a, int b);
int combine_sides(TENG_Context& c, int under, int over);
int combine_stacked(TENG_Context& c, int a, int b);
int prune_stacked(TENG_Context& c, int entry);
void unmark_members(TENG_Context& c, int first, int count);
int side_pairs_equal(TENG_Context& c, int a, int b, int cc, int d, int flag);
int stacked_pairs_equal(TENG_Context& c, int a, int b, int cc, int d, int flag);
void merge_member_lists(TENG_Context& c, int* l1, int& n1, int* l2, int& n2);
void member_lists_of(TENG_Context& c, int a, int b, int* l1, int& n1, int* l2, int& n2);

// The objects behind a side value (distinct, in ink order); the count may exceed the capacity.
int side_objects(TENG_Context& c, int value, std::vector<int>& out, std::vector<int>* types, int withMembers);
bool side_value_of_objects(TENG_Context& c, const int* objs, int n, int& out);
int make_stacked(TENG_Context& c, int base, const int* mem, int n);
int make_stacked_single(TENG_Context& c, int object);
int new_composite(TENG_Context& c);
void release_side_values(TENG_Context& c, int a, int b);
bool side_tints(TENG_Context& c, int value, std::vector<double>& tints, std::vector<int>* objs, bool& nonFlat);
bool tints_look_alike(TENG_Context& c, int a, int b);
bool sides_look_alike(TENG_Context& c, int a, int b);
void build_composite_classes(TENG_Context& c);
void build_lookalike_groups(TENG_Context& c);
bool same_lookalike_class(TENG_Context& c, int a, int b);
void rebuild_side_table(TENG_Context& c);
int arc_side_object(TENG_Context& c, const TENG_Arc& arc, char side);
int lowest_object_of_side(TENG_Context& c, int value);
bool side_complete(TENG_Context& c, int value);

// Borders.
// The external ids of the objects on both sides of a border, as its
// identifier lists them (stacks included; the tail two stacks share left out).
void border_id_lists(TENG_Context& c, int a, int b, std::vector<int>& la, std::vector<int>& lb);
void make_boundary_id(TENG_Context& c, int a, int b, TPDF_BoundaryID& out);
bool is_trapped_border(TENG_Context& c, int a, int b);
bool trapped_border_info(TENG_Context& c, int a, int b, double& value);
bool is_new_border(TENG_Context& c, int a, int b);
