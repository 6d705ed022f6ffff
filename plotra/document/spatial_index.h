#pragma once
// R-tree over the world extents of the shapes of one drawing (Guttman's tree
// with the linear-cost split), plus a side list for entries whose extent is
// empty. The index knows its entries only through SpatialItem, so it can be
// used and tested without the shape classes.

#include "plotra/document/geometry.h"
#include "plotra/document/mapped_list.h"
#include "plotra/picture/plotra_export.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace plotra {

class SpatialIndex;

// What the index needs of an entry. Where the entry is filed belongs to the
// index: the leaf that holds it, or the index for an entry of its side
// list. The index removes an entry through the box it was filed under,
// which the leaf keeps, so an entry whose geometry changed while it was
// indexed is still found and taken out. (One word, not a copy of the
// extent and a pointer to the index: a drawing holds millions of entries.)
class PLOTRA_EXPORT SpatialItem {
public:
  SpatialItem() = default;
  // A copy is a different entry: it is never in an index.
  SpatialItem(const SpatialItem &) {}
  SpatialItem &operator=(const SpatialItem &) { return *this; }
  // An entry that is freed while indexed leaves its index first, so the
  // index never holds a freed entry.
  virtual ~SpatialItem();

  // The world extent the entry is filed under when it is inserted.
  virtual CadRect SpatialExtent() const = 0;
  // Groups with an empty extent are not kept; the glue filter keeps groups.
  virtual bool IsSpatialGroup() const = 0;
  // The glue filter keeps entries that have connection points.
  virtual bool HasGluePoints() const = 0;

  bool IsIndexed() const { return filedAt_ != 0; }

private:
  friend class SpatialIndex;
  // The leaf holding the entry; for an entry of the side list (or one being
  // filed) its index with the lowest bit set; 0 while not indexed.
  std::uintptr_t filedAt_ = 0;
  // Last, so that an entry's own small members may follow in its padding.
  bool refile_ = false; // marked by a refresh to be filed again
};

class PLOTRA_EXPORT SpatialIndex {
public:
  static constexpr int kMaxBranches = 12;
  static constexpr int kMinFill = 6;

  SpatialIndex();
  ~SpatialIndex();
  SpatialIndex(const SpatialIndex &) = delete;
  SpatialIndex &operator=(const SpatialIndex &) = delete;

  // False for no entry, an entry already indexed, an extent with a
  // coordinate that is not finite, or a group with an empty extent; otherwise
  // files the entry (empty extents in the side list).
  bool Insert(SpatialItem *item);
  // Files every entry of the list that Insert would file, in one go, and
  // answers how many. The entries are packed into full nodes bottom up
  // (sorted into vertical slices by their centres, each slice by height)
  // and the packed tree joins the entries already filed: far quicker than
  // one insertion each for a whole drawing, the same entries are found
  // afterwards, and a search of the packed tree looks into few nodes.
  // Throws std::bad_alloc with the index as it was.
  std::size_t InsertMany(std::span<SpatialItem *const> items);
  // The same for a list the caller gives up: its memory holds the entries
  // while they are packed (a list of a million shapes is not copied).
  PLOTRA_INTERNAL std::size_t InsertMany(MappedList<SpatialItem *> items);
  // False for no entry or one that is not indexed; otherwise takes it out
  // (through the extent it was filed under) and clears its flag.
  bool Remove(SpatialItem *item);
  // Appends the matching entries to the result list and answers how many:
  // first the side list when the window touches (0, 0), then every filed
  // entry whose extent meets the window (depth first, branch order). With the
  // glue filter only groups and entries with glue points come from the tree.
  int Search(const CadRect &window, bool glueFilter);
  // Empties the tree, the side list and the result list; the entries still
  // held get their flag cleared. The axis signs stay.
  void Clear();
  // As Clear, then takes new axis signs; the caller files every entry again.
  void Rebuild(int16_t xSign, int16_t ySign);
  // Gives every filed entry the extent it has now, in one walk of the tree
  // that allocates nothing: for entries measured again while they stayed
  // filed (a pen width a whole layer inherits widens each of its shapes), far
  // quicker than a removal and an insertion each. The tree keeps its shape
  // and its nodes take the covers of their branches; an entry whose extent
  // turns empty or not finite, or was empty, is taken out and filed again as
  // Insert files it. Large trees are walked on several cores.
  PLOTRA_INTERNAL void Refresh();
  // As Refresh, with the extent of every entry as `measure` answers it (an
  // entry measured in the walk is read once); `measure` is called once for
  // each entry, on several threads at once for a large tree, and must
  // answer what SpatialExtent answers afterwards. What `measure` throws in
  // the walk of the filed entries (or a std::bad_alloc before any entry is
  // filed again) comes out of Refresh with every entry still filed and
  // found, those not measured yet under the extents they had.
  PLOTRA_INTERNAL void Refresh(const std::function<CadRect(SpatialItem &)> &measure);

  const std::vector<SpatialItem *> &Results() const { return results_; }
  void ClearResults() { results_.clear(); }
  // Search into a fresh list, leaving the member result list untouched.
  std::vector<SpatialItem *> Find(const CadRect &window, bool glueFilter = false);
  // As Find, into `found` (emptied first), whose memory is kept for reuse.
  PLOTRA_INTERNAL void FindInto(const CadRect &window, std::vector<SpatialItem *> &found,
                                bool glueFilter = false);

  int16_t XSign() const { return xSign_; }
  int16_t YSign() const { return ySign_; }
  std::size_t SideListSize() const { return sideList_.size(); }
  std::size_t Size() const { return treeEntries_ + sideList_.size(); }
  // The box an entry is filed under in the tree, from its lowest to its
  // highest coordinates (left and top the lowest); empty for an entry of
  // the side list or one this index does not hold.
  PLOTRA_INTERNAL CadRect FiledBox(const SpatialItem &item) const;

  // Shape of the tree, for checks and diagnostics.
  int RootLevel() const;
  std::vector<int> RootChildCounts() const;
  // Walks the whole tree; answers an empty text when every invariant holds
  // (levels, fill, covers, counts, flags), else what is wrong.
  std::string CheckInvariants() const;
  // The entries filed in the tree, in depth-first branch order (for checks).
  std::vector<SpatialItem *> EntriesDepthFirst() const;

private:
  friend class SpatialItem; // which leaves its index as it is freed

  // Extents are kept as min/max boxes: with rectangles ordered by the axis
  // signs every decision of the tree comes out the same in either form.
  struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  struct Node;
  // One branch as it is passed around; inside a node the branches are kept
  // as parallel arrays.
  struct Branch {
    Box box;
    Node *child = nullptr;
    SpatialItem *item = nullptr;
    bool free = true;
  };
  struct Node {
    explicit Node(SpatialIndex *index) : owner(index) {}

    std::int32_t count = 0;
    std::int32_t level = 0;
    SpatialIndex *owner; // the index of the node's entries
    // The extents of the branch slots as parallel arrays, so that a search
    // reads a node's extents from a few cache lines. A slot is free when its
    // pointer (child node or entry) is null.
    std::array<double, kMaxBranches> x0{}, y0{}, x1{}, y1{};
    std::array<void *, kMaxBranches> ptr{};

    bool IsFree(int i) const { return ptr[i] == nullptr; }
    Box BoxAt(int i) const { return Box{x0[i], y0[i], x1[i], y1[i]}; }
    void SetBox(int i, const Box &b) { x0[i] = b.x0, y0[i] = b.y0, x1[i] = b.x1, y1[i] = b.y1; }
    // Branch i takes `p` (a child node, or an entry of a leaf, which learns
    // its leaf) under `b`.
    void Put(int i, const Box &b, void *p) {
      SetBox(i, b);
      ptr[i] = p;
      if (level == 0)
        static_cast<SpatialItem *>(p)->filedAt_ = reinterpret_cast<std::uintptr_t>(this);
    }
    // The slot of an entry of this leaf, -1 for none.
    PLOTRA_INTERNAL int SlotOf(const SpatialItem *item) const;
    Node *Child(int i) const { return static_cast<Node *>(ptr[i]); }
    SpatialItem *Item(int i) const { return static_cast<SpatialItem *>(ptr[i]); }
    Branch Get(int i) const;
    void Set(int i, const Branch &b);
    void Free(int i) { ptr[i] = nullptr; }
  };
  struct SplitWork {
    std::array<Branch, kMaxBranches + 1> entries;
    std::array<int, kMaxBranches + 1> group{};
    std::array<int, 2> count{};
    std::array<Box, 2> cover{};
    std::array<double, 2> measure{};
  };

  static Box ToBox(const CadRect &r);
  static bool Overlaps(const Box &a, const Box &b);
  static Box Union(const Box &a, const Box &b);
  static double Measure(const Box &b);
  static Box Cover(const Node &n);

  bool InsertAt(const Branch &entry, int level);
  // The extent a branch to be packed stands for: an entry's extent at
  // level 0, a packed node's cover above.
  PLOTRA_INTERNAL static Box PackedBox(const void *ptr, int level);
  // The branches of one level to pack.
  using PackList = MappedList<void *>;
  template <typename List>
  PackList PackLevel(const List &entries, int level, MappedList<Node *> &made);
  bool InsertInto(Node *node, const Branch &entry, int level, Node **split);
  bool AddBranch(Node *node, const Branch &entry, Node **split);
  int ChooseBranch(const Node &node, const Box &box) const;
  void SplitNode(Node *node, const Branch &entry, Node **split);
  bool RemoveFrom(Node *node, SpatialItem *item, const Box &box, std::vector<Node *> &orphans);
  void SearchTree(const Box &window, bool glueFilter);
  void FreeTree(Node *node, bool clearFlags);
  PLOTRA_INTERNAL bool RefreshNode(Node *node, const std::function<CadRect(SpatialItem &)> &measure,
                                   std::size_t &refiles);
  PLOTRA_INTERNAL static void RecoverCovers(Node *node);
  PLOTRA_INTERNAL static void TakeMarked(Node *node, std::vector<SpatialItem *> *out);
  PLOTRA_INTERNAL static bool RefreshAbove(Node *node, int level, const char *&changed);
  static void Forget(SpatialItem *item);
  // Where an entry of this index's side list is filed (and one being filed).
  std::uintptr_t SideListMark() const { return reinterpret_cast<std::uintptr_t>(this) | 1; }
  // The leaf of an entry filed in a tree, null for any other.
  static const Node *LeafOf(const SpatialItem &item) {
    return (item.filedAt_ & 1) != 0 ? nullptr : reinterpret_cast<const Node *>(item.filedAt_);
  }
  // The index holding an entry, null for none.
  PLOTRA_INTERNAL static SpatialIndex *IndexOf(const SpatialItem &item);
  std::string CheckNode(const Node &node, bool isRoot, std::size_t &entries) const;
  static void CollectDepthFirst(const Node &node, std::vector<SpatialItem *> &out);

  Node *root_;
  std::vector<SpatialItem *> results_;
  // The nodes of one level that a search still has to look into (scratch).
  std::vector<const Node *> frontier_, nextFrontier_;
  MappedList<SpatialItem *> sideList_;
  SplitWork work_;
  int16_t xSign_ = 1;
  int16_t ySign_ = -1;
  std::size_t treeEntries_ = 0;
};

} // namespace plotra
