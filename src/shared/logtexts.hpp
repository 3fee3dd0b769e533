// The texts of the run's files by which trelk finds what the engine wrote: the opening of
// the end message, the error headings, the headings of the load cases and combinations,
// the notice and the cap-slab lines that trelk's console and listing show, the banner's
// date block, the summary's heading and the echo's heading of the
// moment-curvature data. The engine writes them and trelk looks for them,
// both through these names, so that a change of wording here changes both, and a wording
// changed in one place only cannot leave the console blind. String literals, so that the
// engine's format templates take them in as they stand ("('" TRELK_TEXT_LOAD_CASE " :
// ',I5)"). (The progress record's words that trelk's status line shortens are only
// shortened where found: a word it does not know is shown as it stands.)
//
// Shared by the engine and the host program trelk, and by nothing else: it includes
// nothing, and is not installed.
#pragma once

// ---- The runtime log (NAME.log) ----

// The line that opens the end message: the run's last line of five blanks.
#define TRELK_TEXT_END_MARK "     "

// The headings of an error's message, each over the lines that say what went wrong.
#define TRELK_TEXT_INPUT_ERROR "**** INPUT ERROR ****"
#define TRELK_TEXT_FILE_ERROR "**** FILE ERROR ****"
#define TRELK_TEXT_FATAL_ERROR "**** FATAL ERROR ****"
// The mark of an error written on one line (a cross section without torsional rigidity).
#define TRELK_TEXT_ERROR_MARK "ERROR!!!"

// The warning of an analysis that takes very many load steps, written before its first
// step, which trelk shows while the run goes.
#define TRELK_TEXT_WARNING_MARK "** WARNING **"
#define TRELK_TEXT_MANY_STEPS "THIS ANALYSIS TAKES AT LEAST"
// The warning of a reported cap state beyond the range of the small-displacement model
// (a cap that moves farther than its longest pile is long, or turns more than the bound):
// trelk shows it before the other warnings of the log.
#define TRELK_TEXT_BEYOND_RANGE "THE CAP STATE REPORTED LIES BEYOND THE RANGE OF THE MODEL"
// The warning of a cap slab's state reported whose pile forces miss the load of its level,
// with its cause and what removes the miss under it: trelk shows it next, before the other
// warnings of the log (a run whose pile plunged has warnings of the piles above it).
#define TRELK_TEXT_SLAB_MISS "CAP SLAB: THE PILE FORCES MISS THE LOAD OF THE LEVEL REACHED"

// The words of the heading of a load case and of a combination, and of the name under it
// ("LOAD CASE :     1", "CASE NAME : ..."; in the runtime log, the status file and, with
// more blanks before the colon, the echo's TABLE C).
#define TRELK_TEXT_LOAD_CASE "LOAD CASE"
#define TRELK_TEXT_CASE_NAME "CASE NAME"
#define TRELK_TEXT_LOAD_COMB "LOAD COMB."
#define TRELK_TEXT_COMB_NAME "COMB. NAME"

// The cap-slab stage under the heading of a case: option 2 wrote the slab model (the
// files follow the words), and a solution that stopped below the full load (the listing's
// name follows), with the last attempt and how it ended under it.
#define TRELK_TEXT_SLAB_MODEL_WRITTEN "CAP SLAB MODEL WRITTEN: "
#define TRELK_TEXT_SLAB_STOPPED "CAP SLAB: THE SOLUTION STOPPED BELOW THE FULL LOAD"
#define TRELK_TEXT_SLAB_LAST_ATTEMPT "THE LAST ATTEMPT, "
#define TRELK_TEXT_SLAB_ATTEMPT_ENDED "ATTEMPT ENDED: "

// The words by which a refused opening of a file to write says that the file under its
// name is another user's that the run may not remove (a folder that lets only a file's
// owner remove it): trelk tells from them that a run that writes its slab model met a
// colleague's model it could not replace, and says the step that fits a writing run.
#define TRELK_TEXT_MAY_NOT_REMOVE "WHICH THE RUN MAY NOT REMOVE"

// ---- The reports ----

// The date block of the banner: its heading, and the line of the date.
#define TRELK_TEXT_DATE_BLOCK "Time and Date of Analysis"
#define TRELK_TEXT_DATE "Date:"
// The heading of the summary over all cases and combinations (NAME.sum), without the
// blanks before it.
#define TRELK_TEXT_SUMMARY_HEADING "*****     SUMMARY FOR LOAD CASES AND COMBINATIONS      *****"
// The heading in the input echo (NAME.ech) under which the run copies the moment-curvature
// data file it reads (NAME.mcv), written only where it reads that file: trelk tells from
// it whether the data it removed before the run was data the run reads.
#define TRELK_TEXT_MCV_HEADING "INTERNALLY GENERATED MOMENT CURVATURE"

