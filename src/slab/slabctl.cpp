/*
 * Reads the head of the slab's finite-element input and sizes the model's arrays. read_slab_head
 * takes the title, the control record and the time record from the input channel in that order,
 * echoes the title to the listing, then calls set_fixed_controls, which overwrites the values the
 * input does not choose and derives the per-element variable counts from NNODE.
 * allocate_slab_arrays comes after it, since it sizes every array from those counts. Each failure
 * writes one line to both the listing and the log through slab_input_error and returns false.
 */
#include "slab/slabctl.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "io/format.hpp"
#include "io/listread.hpp"

namespace trelk::slab {

namespace {

// k times n, held within the range of a 32-bit integer (n comes from the input).
int times(int k, int n) {
  // Two ints multiplied in long long cannot overflow, and the clamp keeps a huge product at the
  // int limit instead of wrapping: 6 times 400,000,000 gives INT_MAX, not a negative count.
  const long long v = static_cast<long long>(k) * n;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

std::string read_error_text(const char* record, const io::ReadError& err) {
  std::string t = std::string(record) + ": " + err.what;
  // The line number is added only when the reader reports one above 0.
  if (err.line > 0) t += " (line " + std::to_string(err.line) + ")";
  return t;
}

}  // namespace

void slab_input_error(RunContext& ctx, std::string_view what) {
  static const io::Format f("(/,' *** SLAB INPUT ERROR: ',A)");
  io::write(ctx.run.units, sch::SLABLIST, f, what);
  io::write(ctx.run.units, sch::SLABLOG, f, what);
}

void set_fixed_controls(Slabctl& c) {
  c.NCASE = 1;
  c.NTYPE = 0;
  c.NDIME = 2;
  c.NDOFN = 6;
  c.NSTRE = 8;
  c.NPROP = 3;
  c.NEVAB = times(6, c.NNODE);
  c.NSTRMEM = 3;
  c.NSTRPLT = 5;
  c.NEVMEM = times(2, c.NNODE);
  c.NEVPLT = times(3, c.NNODE);
  c.NDOFMEM = 2;
  c.NDOFPLT = 3;
  c.NDOFDRL = 1;
  // The time stepping always converges to this tolerance; the one read is not used.
  c.SLABTOL = kSlabTol;
}

bool read_slab_head(RunContext& ctx, Slabsolution& s) {
  static const io::Format ftitle("(12A6)");
  io::ListReader rd(ctx.run.units, sch::INPUT);
  io::ReadError err;
  if (!rd.read_text(s.title, 72, err)) {
    slab_input_error(ctx, "TITLE: " + err.what);
    return false;
  }
  std::vector<io::Item> parts;
  // Twelve six-character pieces, one for each A6 field of the echo format.
  for (int i = 0; i < 12; ++i) parts.emplace_back(std::string_view(s.title).substr(static_cast<std::size_t>(6 * i), 6));
  io::write(ctx.run.units, sch::SLABLIST, ftitle, parts.data(), parts.size());

  Slabctl& c = s.ctl;
  c.NCASE = 1;
  if (!rd.read({&c.NPOIN, &c.NELEM, &c.NMATS, &c.NNODE, &c.NGAUS, &c.NVFIX, &c.NNLOD, &c.NNSTI, &c.NDLOD,
                &c.NDSTI, &c.NCLOD, &c.NCSTI, &c.NELOD, &c.NESTI, &c.NCTSTI, &c.PILESW},
               err)) {
    slab_input_error(ctx, read_error_text("CONTROL RECORD", err));
    return false;
  }
  // SLABTOL is read here only to keep the record's layout; set_fixed_controls replaces it right
  // after.
  if (!rd.read({&c.DT, &c.TINI, &c.TEND, &c.DTMIN, &c.MAXITER, &c.SLABTOL}, err)) {
    slab_input_error(ctx, read_error_text("TIME RECORD", err));
    return false;
  }
  // Runs after both records so that the derived counts see the NNODE just read and the tolerance
  // read is overwritten.
  set_fixed_controls(c);
  return true;
}

bool allocate_slab_arrays(RunContext& ctx, Slabsolution& s) {
  const Slabctl& c = s.ctl;
  // A count of zero or less becomes 0, which gives an empty array.
  auto n = [](int count) { return count > 0 ? count : 0; };
  model::Allocator& al = ctx.run.alloc;
  Slabarrays& a = s.a;
  // The connectivity is the one array with two extents from the input; a product that no
  // memory could hold is refused before its byte count could wrap around.
  const unsigned long long conn = static_cast<unsigned long long>(n(c.NNODE)) * static_cast<unsigned long long>(n(c.NELEM));
  // The connectivity bound (2^40 entries) is tested first, then the && chain stops at the first
  // allocation that fails; arrays allocated before it are not released here.
  const bool ok = conn <= (1ULL << 40) && a.NODEXY.allocate(al, 2, n(c.NPOIN)) && a.MATPROPS.allocate(al, n(c.NPROP), n(c.NMATS)) &&
                  a.FIXVALUE.allocate(al, 6, n(c.NVFIX)) && a.NLODVAL.allocate(al, 6, n(c.NNLOD)) &&
                  a.NSTIVAL.allocate(al, 6, n(c.NNSTI)) && a.ELODVAL.allocate(al, 3, n(c.NELOD)) &&
                  a.ESTIVAL.allocate(al, 3, n(c.NESTI)) && a.DLODVAL.allocate(al, 6, n(c.NDLOD)) &&
                  a.DSTIVAL.allocate(al, 6, n(c.NDSTI)) && a.CLODVAL.allocate(al, 6, n(c.NCLOD)) &&
                  a.CSTIVAL.allocate(al, 6, n(c.NCSTI)) && a.CLODXY.allocate(al, 2, n(c.NCLOD)) &&
                  a.CSTIXY.allocate(al, 2, n(c.NCSTI)) && a.PILEXY.allocate(al, 2, n(c.NCTSTI)) &&
                  a.FIXNODE.allocate(al, n(c.NVFIX)) && a.FIXCODE.allocate(al, 6, n(c.NVFIX)) &&
                  a.NLODNODE.allocate(al, n(c.NNLOD)) && a.NSTINODE.allocate(al, n(c.NNSTI)) &&
                  a.ELODROW.allocate(al, 3, n(c.NELOD)) && a.ESTIROW.allocate(al, 3, n(c.NESTI)) &&
                  a.DLODELEM.allocate(al, n(c.NDLOD)) && a.DSTIELEM.allocate(al, n(c.NDSTI)) &&
                  a.CLODELEM.allocate(al, n(c.NCLOD)) && a.CSTIELEM.allocate(al, n(c.NCSTI)) &&
                  a.PILEELEM.allocate(al, n(c.NCTSTI)) && a.ELEMNODES.allocate(al, n(c.NNODE), n(c.NELEM)) &&
                  a.ELEMMAT.allocate(al, n(c.NELEM)) && a.NODELABEL.allocate(al, n(c.NPOIN)) &&
                  a.ELEMLABEL.allocate(al, n(c.NELEM));
  if (!ok) {
    slab_input_error(ctx, "THE ARRAYS OF THE MODEL CANNOT BE ALLOCATED");
    return false;
  }
  return true;
}

}  // namespace trelk::slab
