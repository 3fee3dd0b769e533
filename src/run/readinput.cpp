#include "run/readinput.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "io/listread.hpp"
#include "io/single_precision.hpp"
#include "report/common/labels.hpp"
#include "run/banner.hpp"
#include "model/codes.hpp"
#include "core/context.hpp"
#include "run/files.hpp"
#include "run/input.hpp"
#include "core/status.hpp"
#include "run/inputedit.hpp"
#include "shared/logtexts.hpp"

namespace trelk::run {

namespace {

// Channels of the files this reader uses.
constexpr int kRuntime = fch::RUNTIMEFILE;
constexpr int kResultTables = fch::RESULTTABLES;
constexpr int kInputData = fch::INPUTDATA;
constexpr int kCurveData = fch::CURVEDATA;

constexpr std::size_t kLineWidth = 80;  // titles and section headers

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// All slots of the six per-pile factor arrays to 1.0 (when the arrays are there).
void set_pfactor_defaults(RunContext& ctx) {
  model::ModelArrays& m = ctx.run.arrays;
  for (auto* a : {&m.PFACTP0, &m.PFACTY0, &m.PFACTP1, &m.PFACTY1, &m.PFACTP2, &m.PFACTY2})
    if (a->allocated()) a->fill(1.0);
}

// The defaults that hold whenever the input does not set a value: set before anything
// is read, in every run.
void set_defaults(RunContext& ctx) {
  // The records of the reader start from nothing in every run, whatever a previous
  // reading into the same context left in them.
  ctx.run.anlctl = model::Anlctl{};
  ctx.tables.unitnames = report::Unitnames{};
  ctx.tables.colheads = report::Colheads{};

  ctx.run.anlctl.endword = "END ";
  model::Numconst& nc = ctx.run.numconst;
  nc.tol14 = 1e-14;
  nc.tol6 = 1e-6;
  nc.tol5 = 1e-5;
  nc.pi = sp(3.14159);  // the echo puts the exact value once it builds the pile model
  nc.grpfac1 = 1.0;
  nc.grpfac2 = 1.0;
  nc.grpopt = 0;
  nc.unitsys = 0;

  set_pfactor_defaults(ctx);

  // No soil-movement profile unless section 21 gives one.
  edit_input(ctx).pileglobals.nsmv = 0;
}

void end_of_input_error(RunContext& ctx, const InputCursor& cur, const std::string& what, int pending, int& status);

// Read a section's header line and echo it to the runtime file. At the end of the file
// the section is missing: an input error naming the header read last and the first
// section the file lacks.
bool read_header(RunContext& ctx, InputCursor& cur, int section, int& status) {
  std::string hdr;
  io::ReadError err;
  if (!cur.in.read_text(hdr, kLineWidth, err)) {
    end_of_input_error(ctx, cur, "", section, status);
    return false;
  }
  cur.header = hdr;
  cur.section = section;
  cur.counted = section > 2;
  cur.headers.push_back(HeaderRead{section, cur.in.line_number(), hdr});
  ctx.run.units.write_line(kRuntime, "     READING " + hdr);
  return true;
}

// Section 1: the control record, the optional second control record, the curve file,
// the unit names and the column headings.
void read_control(RunContext& ctx, InputCursor& cur, int& status) {
  model::Anlctl& a = ctx.run.anlctl;
  std::vector<io::Target> t;
  t.reserve(24);
  for (int i = 1; i <= 24; ++i) t.emplace_back(&a.ctl(i));
  io::ReadError err;
  if (!cur.in.read(t, err)) {
    input_error(ctx, cur, err, status);
    return;
  }

  ctx.run.numconst.unitsys = a.unit_system_ctl();
  // A unit system other than the three is taken as it stands: the converters convert no
  // value for it and the unit names are those of consistent units. Said, so that a run in
  // no unit system does not pass for one.
  const int sys = a.unit_system_ctl();
  if (sys != model::unitsys::kUS && sys != model::unitsys::kSI && sys != model::unitsys::kConsistent) {
    const std::string more = "\n" + std::string(14, ' ');
    value_warning(ctx, cur, 0,
                  "SECTION 1: CONTROL VALUE 1 (UNIT SYSTEM) = " + std::to_string(sys) +
                      " IS NOT 1 (US CUSTOMARY UNITS), 2 (SI UNITS) OR 3 (CONSISTENT UNITS)" + more +
                      "THE RUN TAKES IT AS NO UNIT SYSTEM: IT CONVERTS NO VALUE OF THE INPUT, EACH IS TAKEN IN THE"
                      " INTERNAL UNITS AS IT STANDS" + more +
                      "(A LENGTH GIVEN IN FEET AS THAT NUMBER OF INCHES), AND THE REPORTS NAME THE UNITS F AND L");
  }
  // The model decides the form of the pile rows, the sections that follow and every
  // analysis: a value other than 2 and 3 is no model, and the reading ends on it, naming
  // the value, before the pile rows are read in a form the file does not have.
  if (a.model_ctl() != 2 && a.model_ctl() != 3) {
    value_error(ctx, cur, 1,
                "SECTION 1: CONTROL VALUE 2 (MODEL) = " + std::to_string(a.model_ctl()) +
                    " IS NOT 2 (PLANAR MODEL, 3 DEGREES OF FREEDOM) OR 3 (SPATIAL MODEL, 6 DEGREES OF FREEDOM)",
                status);
    return;
  }
  a.model = a.model_ctl();
  ctx.run.numconst.grpopt = a.group_factor_ctl();
  edit_input(ctx).curvefile.sw = a.curve_file_ctl();
  edit_input(ctx).curvefile.form = a.curve_form_ctl();

  ctx.run.numconst.grpfac1 = 1.0;
  ctx.run.numconst.grpfac2 = 1.0;
  if (a.group_factor_ctl() == 3 || a.group_factor_ctl() == 4) {
    if (!cur.in.read({&ctx.run.numconst.grpfac1, &ctx.run.numconst.grpfac2}, err)) {
      input_error(ctx, cur, err, status);
      return;
    }
  }

  // The curve file is opened in every run, whether or not the run writes it, and starts
  // empty: formatted text, or unformatted records when value 24 asks for them.
  const io::Form form = a.curve_form_ctl() != 0 ? io::Form::Unformatted : io::Form::Formatted;
  if (open_file(ctx, kCurveData, frec::CURVEDATA, io::Access::Write, form) != 0) {
    const std::string name = file_path(ctx, frec::CURVEDATA);
    ctx.run.units.write_line(kRuntime, "     " TRELK_TEXT_FILE_ERROR);
    ctx.run.units.write_line(kRuntime, "     THE CURVE FILE CANNOT BE OPENED: " + name + refusal_of(ctx, name));
    ctx.run.units.flush(kRuntime);
    status = kStatusFileError;
    return;
  }
  edit_input(ctx).curvefile.npts = 19;  // points of an axial or torsional spring of the curve file

  const int system = a.unit_system_ctl() == model::unitsys::kUS ? 1 : (a.unit_system_ctl() == model::unitsys::kSI ? -1 : 0);
  report::UNITLABELS(ctx, system, a.kips_ctl());
  report::COLLABELS(ctx, a.model_ctl());
}

using SectionReader = void (*)(RunContext&, InputCursor&, int&);

struct Section {
  int number;
  SectionReader read;
};

constexpr Section kSections[] = {
    {2, READSEC2},   {3, READSEC3},   {4, READSEC4},   {5, READSEC5},   {6, READSEC6},   {7, READSEC7},
    {8, READSEC8},   {9, READSEC9},   {10, READSEC10}, {11, READSEC11}, {12, READSEC12}, {13, READSEC13},
    {14, READSEC14}, {15, READSEC15}, {16, READSEC16}, {17, READSEC17}, {18, READSEC18}, {19, READSEC19},
    {20, READSEC20}, {21, READSEC21}, {22, READSEC22},
};

// Whether a section is in the file, by the control record and the sections read before.
bool section_present(const RunContext& ctx, int section) {
  const auto& c = ctx.run.anlctl.ctl;
  switch (section) {
    case 11: return c(12) == 1;
    case 12: return c(5) == 1;
    case 14: return c(2) == 3;
    case 15: return c(6) == 1;
    case 16: return c(7) == 1;
    case 18:
    case 19: return ctx.input.psectinput.nxsect > 0;
    case 20: return c(21) == 1;
    case 21: return c(22) == 1;
    case 22: return c(23) == 1;
    default: return true;  // 1 to 10, 13 and 17
  }
}

// What the messages call a section, and when the file holds it (as section_present).
struct SectionWords {
  const char* name;
  const char* when;
};

SectionWords section_words(int section) {
  static constexpr const char* kAlways = "ALWAYS READ";
  static constexpr SectionWords kWords[] = {
      {"TITLES", kAlways},
      {"CONTROL RECORD", kAlways},
      {"PILE CAP", kAlways},
      {"LOAD CASES", kAlways},
      {"LOAD COMBINATIONS", kAlways},
      {"DISTRIBUTED-LOAD SETS", kAlways},
      {"SOIL-MOVEMENT SETS", kAlways},
      {"PILE ROWS", kAlways},
      {"PILE PROPERTIES", kAlways},
      {"CROSS SECTIONS", kAlways},
      {"SOIL LAYERS", kAlways},
      {"P-Y PRINT REQUESTS", "READ WHEN CONTROL VALUE 12 = 1"},
      {"USER P-Y CURVES", "READ WHEN CONTROL VALUE 5 = 1"},
      {"GENERATED LOAD-SETTLEMENT CURVES", kAlways},
      {"GENERATED TORQUE-ROTATION CURVES", "READ IN THE SPATIAL MODEL, CONTROL VALUE 2 = 3"},
      {"USER LOAD-DISPLACEMENT CURVES", "READ WHEN CONTROL VALUE 6 = 1"},
      {"USER TORQUE-ROTATION CURVES", "READ WHEN CONTROL VALUE 7 = 1"},
      {"USER MOMENT-CURVATURE SETS", kAlways},
      {"MOMENT-CURVATURE CURVES OF THE SECTIONS", "READ WHEN SECTION 9 HAS CROSS SECTIONS"},
      {"FURTHER CURVES OF THE NONLINEAR SECTIONS", "READ WHEN SECTION 9 HAS CROSS SECTIONS"},
      {"REDUCTION FACTORS ALONG DEPTH", "READ WHEN CONTROL VALUE 21 = 1"},
      {"SOIL-MOVEMENT PROFILE", "READ WHEN CONTROL VALUE 22 = 1"},
      {"CURVE-FILE SELECTIONS", "READ WHEN CONTROL VALUE 23 = 1"},
  };
  constexpr int n = static_cast<int>(sizeof kWords / sizeof kWords[0]);
  return section >= 0 && section < n ? kWords[section] : SectionWords{"", ""};
}

std::string section_named(int section) {
  const SectionWords w = section_words(section);
  return "SECTION " + std::to_string(section) + " (" + w.name + ", " + w.when + ")";
}

// The section number a header line gives in the form of the examples ("SECTION 14: ..."),
// or 0. The reader never goes by it; only the message at the end of the file does.
int header_number(const std::string& text) {
  static constexpr char kWord[] = "SECTION";
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  for (const char* w = kWord; *w; ++w, ++i)
    if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != *w) return 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int n = 0, digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 3; ++i, ++digits)
    n = 10 * n + (text[i] - '0');
  if (digits == 0 || (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))) return 0;
  return n >= 1 && n <= 22 ? n : 0;
}

// True when a line read as a header is a line of numbers (it starts with a digit, a sign or
// a point): a record of the section before, whose count was too low.
bool data_line(const std::string& text) {
  const std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  const char c = text[i];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

// The lines that point to the counts of the section `prev` (a header as read), whose
// records ran on past what its counts ask for or stopped short of it.
std::vector<std::string> count_lines(const HeaderRead& prev, const char* what) {
  return {"     " + std::string(what) + " " + section_named(prev.section) + ", FROM ITS HEADER ON LINE " +
              std::to_string(prev.line) + ":",
          "     LOOK AT ITS COUNTS (THE FIRST IS THE FIRST VALUE AFTER ITS HEADER) AND AT THE NUMBER OF RECORDS "
          "THEY COUNT"};
}

// A record whose values ran on past its first line into a line they were not written for:
// from, the first line of that record (0: none), to, the line it ran on to.
struct RunOn {
  long from = 0;
  long to = 0;
};

// Where the read that failed (err) may have taken a value of the next record: the record
// being read took values of an earlier line and then met a line of text (a header, a name)
// for its next value; or it failed on its first value, on the line after a record that ran
// on past its first line and left values over on its last (the warning of that line): the
// first value of its own line went to the record before. None after a check of a record
// read whole, nor for a record that goes on over lines as written and meets a wrong number.
RunOn ran_on(const InputCursor& cur, const io::ReadError& err) {
  const io::ListReader::Span& now = cur.in.last_record();
  if (now.whole || err.line <= 0) return {};
  if (now.first > 0 && now.first < err.line && !data_line(err.text)) return {now.first, err.line};
  const io::ListReader::Span& before = cur.in.record_before();
  if (now.first == 0 && before.whole && before.surplus && before.first > 0 && before.first < before.last &&
      err.line > before.last)
    return {before.first, before.last};
  return {};
}

// The lines that say a record above may be a value short, naming the first line whose
// values ran on.
std::vector<std::string> value_short_lines(const RunOn& r) {
  return {"     A RECORD ABOVE MAY BE A VALUE SHORT: THE RECORD THAT BEGINS ON LINE " + std::to_string(r.from) +
              " RAN ON TO LINE " + std::to_string(r.to),
          "     LOOK AT THE NUMBER OF VALUES FROM LINE " + std::to_string(r.from) +
              " ON: A RECORD GOES ON OVER LINES UNTIL ALL ITS VALUES ARE READ, SO A RECORD A VALUE SHORT TAKES THE "
              "FIRST VALUE OF THE LINE AFTER IT"};
}

// The lines of a section that holds no count (1, or 2 without the cap's ignored data)
// whose next section's header was read as one of its records, no record having run on: a
// record that the control values ask for is missing. They name the records the control
// record asks the section for.
std::vector<std::string> missing_record_lines(const RunContext& ctx, const HeaderRead& sec) {
  const model::Anlctl& a = ctx.run.anlctl;
  std::vector<std::string> asks;
  if (sec.section == 1) {
    asks.push_back("THE CONTROL RECORD (24 VALUES)");
    if (a.group_factor_ctl() == 3 || a.group_factor_ctl() == 4)
      asks.push_back("THE SECOND CONTROL RECORD (CONTROL VALUE 8 = " + std::to_string(a.group_factor_ctl()) + ")");
  } else {
    asks.push_back("THE CAP RECORD (6 VALUES)");
    if (a.embedded_cap_ctl() == 2) asks.push_back("THE EMBEDDED-CAP RECORD OF 2 VALUES (CONTROL VALUE 3 = 2)");
    if (a.embedded_cap_ctl() > 2)
      asks.push_back("THE EMBEDDED-CAP RECORD OF 6 VALUES (CONTROL VALUE 3 = " + std::to_string(a.embedded_cap_ctl()) +
                     ")");
    if (a.cap_slab_ctl() > 0)
      asks.push_back("THE SLAB RECORD (CONTROL VALUE 4 = " + std::to_string(a.cap_slab_ctl()) + ")");
  }
  std::string list;
  for (std::size_t k = 0; k < asks.size(); ++k)
    list += (k == 0 ? "" : k + 1 == asks.size() ? " AND " : ", ") + asks[k];
  return {"     " + section_named(sec.section) + ", FROM ITS HEADER ON LINE " + std::to_string(sec.line) +
              ", HOLDS NO COUNT: A RECORD THAT THE CONTROL RECORD ASKS FOR IS MISSING",
          "     LOOK AT ITS RECORDS: THIS CONTROL RECORD ASKS IT FOR " + list};
}

// The values of a line of numbers, separated by blanks or commas.
std::size_t value_count(const std::string& text) {
  std::size_t n = 0;
  bool in_value = false;
  for (const char c : text) {
    const bool sep = c == ' ' || c == ',' || c == '\t';
    if (!sep && !in_value) ++n;
    in_value = !sep;
  }
  return n;
}

// A slab record left in section 2 when the cap-slab option (control value 4, `slabopt`)
// is 0 or less, as a rigid cap asks: the section reads no such record, and the record of
// six values is met where the header of section 3 is looked for. The lines that name it
// and what to do, after the line that shows it.
std::vector<std::string> slab_record_lines(const HeaderRead& sec2, int slabopt) {
  return {"     " + section_named(2) + ", FROM ITS HEADER ON LINE " + std::to_string(sec2.line) +
              ", READS NO SLAB RECORD: CONTROL VALUE 4 (CAP SLAB) IS " + std::to_string(slabopt) +
              ", THE RIGID CAP",
          "     THIS RECORD OF SIX VALUES STANDS WHERE THE SLAB RECORD (SLABYOFF, SLABZOFF, SLABNY, SLABNZ, SLABE, SLABNU) "
          "WOULD:",
          "     FOR THE RIGID CAP REMOVE THE SLAB RECORD; FOR THE CAP SLAB SET CONTROL VALUE 4 ABOVE 0"};
}

// When the headers carry the numbers of their sections, the first header whose number is
// not that of the section it was read as shows where the file and the control record
// part: a file without section 14 has its section 17 read as 14, and fails later in
// another section than the one it lacks. Two lines that say so (none when the headers
// agree, or carry other words): the section the file lacks, or holds without the control
// record reading it, and the header read in its place; a slab record left in section 2
// named as such (slab_record_lines). `at_end`: the file has ended.
std::vector<std::string> misplaced_section_lines(const RunContext& ctx, const InputCursor& cur, bool at_end) {
  std::vector<std::string> out;
  // A slab record where the header of section 3 was looked for, the option 0 or less,
  // whatever words the headers carry.
  for (std::size_t k = 1; k < cur.headers.size(); ++k) {
    const HeaderRead& h = cur.headers[k];
    const int slabopt = ctx.run.anlctl.cap_slab_ctl();
    if (h.section == 3 && cur.headers[k - 1].section == 2 && slabopt <= 0 && data_line(h.text) &&
        value_count(rtrim(h.text)) == 6) {
      out.push_back("     LINE " + std::to_string(h.line) + " (" + rtrim(h.text) +
                    "), READ AS THE HEADER OF SECTION 3, IS NO HEADER BUT A RECORD:");
      for (std::string& l : slab_record_lines(cur.headers[k - 1], slabopt)) out.push_back(std::move(l));
      return out;
    }
  }
  bool numbered = false;
  for (std::size_t k = 0; k < cur.headers.size(); ++k) {
    const HeaderRead& h = cur.headers[k];
    const int n = header_number(h.text);
    if (n == h.section) {
      numbered = true;
      continue;
    }
    // A line of numbers where the next header was looked for: the section before holds
    // more records than its counts say.
    if (numbered && n == 0 && k > 0 && data_line(h.text)) {
      out.push_back("     LINE " + std::to_string(h.line) + " (" + rtrim(h.text) + "), READ AS THE HEADER OF SECTION " +
                    std::to_string(h.section) + ", IS NO HEADER BUT A RECORD:");
      for (std::string& l : count_lines(cur.headers[k - 1], "A COUNT IS TOO LOW IN")) out.push_back(std::move(l));
      break;
    }
    if (!numbered || n == 0) break;  // headers of other words: the reader's count alone
    if (n > h.section) {
      out.push_back(std::string(at_end ? "     THE INPUT ENDS BEFORE " : "     THE INPUT LACKS ") +
                    section_named(h.section) + ": THE FILE HAS NO HEADER OF IT");
    } else {
      out.push_back("     THE FILE HOLDS " + section_named(n) + ", WHICH THIS CONTROL RECORD DOES NOT READ");
    }
    out.push_back("     THE HEADER ON LINE " + std::to_string(h.line) + " (" + rtrim(h.text) +
                  ") WAS READ AS THAT OF SECTION " + std::to_string(h.section));
    break;
  }
  return out;
}

// At the end of the file, the lines that name the first section the file lacks. `pending`
// is the section whose header the reader looked for, 0 when it was inside the records of
// the section being read.
std::vector<std::string> end_of_input_lines(const RunContext& ctx, const InputCursor& cur, int pending) {
  std::vector<std::string> out = misplaced_section_lines(ctx, cur, true);
  if (!out.empty()) return out;
  if (pending > 0) {
    out.push_back("     THE INPUT ENDS BEFORE " + section_named(pending));
  } else if (cur.section > 0) {
    out.push_back("     THE INPUT ENDS INSIDE " + section_named(cur.section) + ", BEFORE ITS LAST RECORD");
  }
  return out;
}

std::string error_header_line(const InputCursor& cur) {
  return "     READING " + rtrim(cur.header);
}

void write_error(RunContext& ctx, const InputCursor& cur, const std::vector<std::string>& tail, int& status) {
  ctx.run.units.write_line(kRuntime, "");
  ctx.run.units.write_line(kRuntime, "     " TRELK_TEXT_INPUT_ERROR);
  ctx.run.units.write_line(kRuntime, "     IN THE SECTION READ LAST:");
  ctx.run.units.write_line(kRuntime, error_header_line(cur));
  for (const auto& l : tail) ctx.run.units.write_line(kRuntime, l);
  ctx.run.units.flush(kRuntime);
  status = kStatusInputError;
}

// The file ended where the reader wanted more: the message names the last header, the
// reader's reason and the first section the file lacks.
void end_of_input_error(RunContext& ctx, const InputCursor& cur, const std::string& what, int pending, int& status) {
  std::vector<std::string> tail;
  tail.push_back("     AT THE END OF THE INPUT DATA FILE (AFTER LINE " + std::to_string(cur.in.line_number()) + ")");
  if (!what.empty()) tail.push_back("     " + what);
  for (std::string& l : end_of_input_lines(ctx, cur, pending)) tail.push_back(std::move(l));
  write_error(ctx, cur, tail, status);
}

}  // namespace

void input_error(RunContext& ctx, const InputCursor& cur, const io::ReadError& err, int& status) {
  // A read of the file that failed (an error of the device) is no fault of the input, and
  // not its end: a file error naming the file.
  if (err.read_failed) {
    ctx.run.units.write_line(kRuntime, "");
    ctx.run.units.write_line(kRuntime, "     " TRELK_TEXT_FILE_ERROR);
    ctx.run.units.write_line(kRuntime, "     THE INPUT DATA FILE CANNOT BE READ (A READ FAILED AFTER LINE " +
                                           std::to_string(cur.in.line_number()) +
                                           "): " + file_path(ctx, frec::INPUTDATA));
    ctx.run.units.flush(kRuntime);
    status = kStatusFileError;
    return;
  }
  if (err.line <= 0) {
    end_of_input_error(ctx, cur, err.what, 0, status);
    return;
  }
  std::vector<std::string> tail;
  tail.push_back("     LINE " + std::to_string(err.line) + " OF THE INPUT DATA FILE:");
  tail.push_back("     " + err.text);
  if (!err.what.empty()) tail.push_back("     " + err.what);
  std::vector<std::string> misplaced = misplaced_section_lines(ctx, cur, false);
  const RunOn run_on = ran_on(cur, err);
  // The header of a later section where a record was looked for (as the examples write
  // them, "SECTION" and its number): a record that ran on into it is a value short; else
  // the section being read has fewer records than its counts say, or, where it holds no
  // count, than its control values ask for.
  if (const int n = header_number(err.text); misplaced.empty() && n > cur.section && !cur.headers.empty()) {
    misplaced.push_back("     LINE " + std::to_string(err.line) + " IS THE HEADER OF SECTION " + std::to_string(n) +
                        ", READ AS A RECORD OF SECTION " + std::to_string(cur.section) + ":");
    const std::vector<std::string> why = run_on.from > 0 ? value_short_lines(run_on)
                                         : !cur.counted  ? missing_record_lines(ctx, cur.headers.back())
                                                         : count_lines(cur.headers.back(), "A COUNT IS TOO HIGH IN");
    misplaced.insert(misplaced.end(), why.begin(), why.end());
  } else if (misplaced.empty() && run_on.from > 0) {
    misplaced = value_short_lines(run_on);
  }
  for (std::string& l : misplaced) tail.push_back(std::move(l));
  write_error(ctx, cur, tail, status);
}

void value_error(RunContext& ctx, const InputCursor& cur, std::size_t i, const std::string& what, int& status) {
  io::ReadError err;
  err.line = cur.in.value_line(i);
  err.text = cur.in.value_line_text(i);
  err.what = what;
  input_error(ctx, cur, err, status);
}

void value_warning(RunContext& ctx, const InputCursor& cur, std::size_t i, const std::string& what) {
  const std::string text =
      "     WARNING: LINE " + std::to_string(cur.in.value_line(i)) + " OF THE INPUT DATA FILE: " + what;
  ctx.run.units.write_line(kRuntime, text);
  edit_input(ctx).warnings.push_back(model::ReadWarning{cur.section, text});
}

std::string msgnum(double v) {
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 6);
  std::string s(b, r.ptr);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool length_ok(RunContext& ctx, const InputCursor& cur, std::size_t i, double v, const std::string& what,
               int& status) {
  if (std::fabs(v) <= kMaxLength) return true;
  value_error(ctx, cur, i,
              "SECTION " + std::to_string(cur.section) + ": " + what + " = " + msgnum(v) +
                  " IS NOT A LENGTH OF A PILE GROUP (AT MOST 1E+10 IN MAGNITUDE)",
              status);
  return false;
}

bool angle_ok(RunContext& ctx, const InputCursor& cur, std::size_t i, double v, double lo, double hi,
              const std::string& what, int& status) {
  if (v >= lo && v <= hi) return true;
  value_error(ctx, cur, i,
              "SECTION " + std::to_string(cur.section) + ": " + what + " = " + msgnum(v) + " DEGREES IS OUTSIDE " +
                  msgnum(lo) + " TO " + msgnum(hi),
              status);
  return false;
}

bool count_not_negative(RunContext& ctx, const InputCursor& cur, std::size_t i, int n, const std::string& what,
                        int& status) {
  if (n >= 0) return true;
  value_error(ctx, cur, i,
              "SECTION " + std::to_string(cur.section) + ": " + what + " = " + std::to_string(n) +
                  " IS NEGATIVE (A COUNT IS 0 OR MORE)",
              status);
  return false;
}

bool code_ok(RunContext& ctx, const InputCursor& cur, std::size_t i, int v, int lo, int hi, const std::string& what,
             int& status) {
  if (v >= lo && v <= hi) return true;
  value_error(ctx, cur, i,
              "SECTION " + std::to_string(cur.section) + ": " + what + " = " + std::to_string(v) + " IS NOT ONE OF " +
                  std::to_string(lo) + " TO " + std::to_string(hi),
              status);
  return false;
}

void input_error(RunContext& ctx, const InputCursor& cur, const std::string& what, int& status) {
  std::vector<std::string> tail;
  tail.push_back("     LINE " + std::to_string(cur.in.line_number()) + " OF THE INPUT DATA FILE");
  if (!what.empty()) tail.push_back("     " + what);
  for (std::string& l : misplaced_section_lines(ctx, cur, false)) tail.push_back(std::move(l));
  write_error(ctx, cur, tail, status);
}

void READINPUT(RunContext& ctx, int& status) {
  status = 0;  // the stages below report through it; it stays 0 on success
  BANNER(ctx);
  RUNDATE(ctx);
  ctx.run.units.end_line(kResultTables);

  set_defaults(ctx);

  io::ListReader reader(ctx.run.units, kInputData);
  InputCursor cur{reader, "* TITLE AND VERSION", 0, {}};
  // A line whose values run past the end of its record: warned of at once in the runtime
  // file, and kept for the echo.
  edit_input(ctx).surplus.clear();
  edit_input(ctx).warnings.clear();
  reader.on_surplus([&ctx, &cur](long line, const std::string& values) {
    ctx.run.units.write_line(kRuntime, io::surplus_warning(line, values));
    edit_input(ctx).surplus.push_back(model::SurplusLine{cur.section, line, values});
  });

  // Titles.
  io::ReadError err;
  if (!reader.read_text(ctx.run.anlctl.title1, kLineWidth, err) || !reader.read_text(ctx.run.anlctl.title2, kLineWidth, err)) {
    if (err.what.empty()) err.what = "THE TWO TITLE LINES ARE MISSING";
    input_error(ctx, cur, err, status);
    return;
  }
  ctx.run.units.write_line(kRuntime, "");
  ctx.run.units.write_line(kRuntime, std::string(12, ' ') + ctx.run.anlctl.title1);
  ctx.run.units.write_line(kRuntime, "");
  ctx.run.units.write_line(kRuntime, "");
  ctx.run.units.write_line(kRuntime, "     READING * TITLE AND VERSION");

  // Section 1.
  if (!read_header(ctx, cur, 1, status)) return;
  read_control(ctx, cur, status);
  if (status != 0) return;

  // Sections 2 to 22, each under its condition.
  for (const Section& s : kSections) {
    if (!section_present(ctx, s.number)) continue;
    if (!read_header(ctx, cur, s.number, status)) return;
    s.read(ctx, cur, status);
    if (status != 0) return;
  }

  // Checks across sections, once everything is read.
  check_sections_2_9(ctx, status);
  if (status != 0) return;
  check_sections_10_22(ctx, status);
  if (status != 0) return;
  check_soil_models(ctx, status);
  if (status != 0) return;

  status = 0;
}

}  // namespace trelk::run
