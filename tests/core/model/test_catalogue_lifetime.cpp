// A catalogue's lifetime: PRAs keep theirs alive, and nothing that outlives a
// catalogue may mistake a later one for it, even at the same address.
#include "TestSupport.h"
#include "core/data/TPRALoader.h"
#include "core/model/TPRA.h"

#include <QFile>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// An allocator that reuses freed blocks at once, as glibc's tcache, jemalloc
// and tcmalloc do for small blocks, made certain: while armed, the blocks of
// the given addresses are kept when freed and handed out again, last freed
// first, to the next allocations of the layout's size.
struct TReusingAllocator {
  void* Watched[TOPIC_TYPE_COUNT] = {};
  void* Kept[TOPIC_TYPE_COUNT] = {}; // no allocation of its own inside the allocator
  int KeptCount = 0;
  bool Armed = false;
} Reuse;

} // namespace

void* operator new(std::size_t size) {
  if (Reuse.Armed && size == sizeof(TTopicLayout) && Reuse.KeptCount > 0) return Reuse.Kept[--Reuse.KeptCount];
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  if (Reuse.Armed && block)
    for (void*& watched : Reuse.Watched)
      if (watched == block) {
        watched = nullptr;
        Reuse.Kept[Reuse.KeptCount++] = block;
        return;
      }
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  operator delete(block);
}

// Every other form but the aligned ones goes through the two above, so that
// no block is taken by one allocator and given back to another (which
// AddressSanitizer reports: std::stable_sort's buffer is nothrow new'd).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  operator delete(block);
}
void operator delete[](void* block) noexcept {
  operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  operator delete(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  operator delete(block);
}

namespace {

struct CatalogueLifetime : ::testing::Test {
  TRecordingDialogs dialogs;
  QTemporaryDir dir;
  Tdm data;
  TManager manager{data};

  void SetUp() override {
    const TReferenceCopies copies = CopyReferenceDatabases(dir);
    ASSERT_TRUE(manager.ConnectMainDatabase(copies.Main));
    ASSERT_TRUE(manager.ConnectAIDatabase(copies.AI));
  }
  // The reference PRA over that catalogue, loaded and calculated.
  std::unique_ptr<TPRA> Calculated(const TVariableList& catalogue) {
    auto pra = std::make_unique<TPRA>(catalogue);
    TPRALoader loader(data);
    loader.SelectPRA(*pra, loader.FindItem(PRA_ITEM_TYPE, "Reference assessment"));
    loader.LoadItems(*pra);
    pra->CalculateAll(false);
    return pra;
  }
  // The manager's variables, with an aquatic value first when shifted, so
  // that every aquatic value sits one place later.
  std::vector<TVariable> Variables(bool shifted) {
    std::vector<TVariable> variables;
    if (shifted) {
      TVariable first;
      first.Id = 100000;
      first.Name = "SHIFTED";
      first.VarType = vtInter;
      first.Topic = toScenario;
      first.Required.Include(ttAquatic);
      variables.push_back(first);
    }
    for (const TVariable* v : manager.Service->VariableList.Items())
      variables.push_back(*v);
    return variables;
  }
};

} // namespace

TEST_F(CatalogueLifetime, ACatalogueAtAFreedOnesAddressCalculatesItsOwnValues) {
  const std::unique_ptr<TPRA> expected = Calculated(manager.Service->VariableList);
  const TTopic& want = expected->Aquatic.Scenario;
  ASSERT_GT(want.FindValue("ETRWATER_A")->Value, 0);

  // The models resolve their names for the first catalogue's layouts, which
  // are then freed with it; the next catalogue, with every aquatic value one
  // place later, gets their blocks.
  auto first = TVariableList::Make(Variables(false));
  Calculated(*first).reset();
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    Reuse.Watched[t] = const_cast<TTopicLayout*>(&first->Layout(t));
  const void* freed = &first->Layout(ttAquatic);
  Reuse.Armed = true;
  first.reset();
  const std::shared_ptr<const TVariableList> reusing = TVariableList::Make(Variables(true));
  Reuse.Armed = false;
  while (Reuse.KeptCount > 0)
    std::free(Reuse.Kept[--Reuse.KeptCount]);
  ASSERT_EQ(&reusing->Layout(ttAquatic), freed);
  const TVariableList& second = *reusing;
  ASSERT_EQ(second.Layout(ttAquatic).Count(), want.Count + 1);

  const std::unique_ptr<TPRA> pra = Calculated(second);
  const TTopic& got = pra->Aquatic.Scenario;
  for (int i = 0; i < want.Count; ++i) {
    const QString& name = want.Values[i].Variable->Name;
    EXPECT_EQ(got.FindValue(name)->Value, want.Values[i].Value) << name.toStdString();
  }
  EXPECT_EQ(pra->Aquatic.Result.RiskClass1, expected->Aquatic.Result.RiskClass1);
}

TEST_F(CatalogueLifetime, APRAKeepsItsCatalogueAfterTheManagerReplacedIt) {
  const std::unique_ptr<TPRA> pra = Calculated(manager.Service->VariableList);
  const double etr = pra->Aquatic.Scenario.GetValue("ETRWATER_A");
  const std::weak_ptr<const TVariableList> old = manager.Service->Catalogue;
  // Another connection of the main database loads the catalogue again.
  ASSERT_TRUE(manager.ConnectMainDatabase(manager.ZelvanDatabaseName));
  ASSERT_NE(manager.Service->Catalogue, old.lock());
  EXPECT_FALSE(old.expired()); // the PRA's share
  EXPECT_EQ(&pra->Catalogue(), old.lock().get());
  pra->CalculateAll(false);
  EXPECT_EQ(pra->Aquatic.Scenario.GetValue("ETRWATER_A"), etr);
  EXPECT_EQ(pra->Aquatic.Scenario.Values[0].Variable->Name, pra->Catalogue().Layout(ttAquatic).Variables()[0]->Name);
}
