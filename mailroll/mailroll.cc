// MAILROLL: turns a CDF export into an ADR address file, either a phone
// list for SMS followed by an e-mail list, or the e-mail distribution list
// of one category.

#include "mailroll.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "column_number.h"
#include "format.h"
#include "input.h"
#include "substring.h"

using cdf::FieldNumber;

namespace {

constexpr std::string_view help_text
    = "Usage: mailroll [-d] [-o FILE] INPUT.CDF N E P C CATEGORY > OUTPUT.ADR\n"
      "       mailroll --fields INPUT.CDF\n"
      "\n"
      "Turns a CDF address export into an ADR address file.\n"
      "\n"
      "  -d, --data-lines  read only the data lines as records: those that begin\n"
      "             with D,\" (the letter D, a comma and a quote); every other\n"
      "             line, such as the continuation line Dallas TX\" of a note, is\n"
      "             passed over\n"
      "  -o FILE, --output FILE\n"
      "             write to FILE instead of standard output; FILE is replaced\n"
      "             only when the run succeeds, and else left as it was\n"
      "  --fields   list the fields of the first data line, numbered as mailroll\n"
      "             numbers them\n"
      "  -h, --help this help; --version, the version\n"
      "  --         end the options\n"
      "  INPUT.CDF  the CDF file to read, - for standard input\n"
      "  N          field number of the name\n"
      "  E          field number of the e-mail address, 0 for none\n"
      "  P          field number of the phone number, 0 for none\n"
      "  C          field number of the category, 0 for none\n"
      "  CATEGORY   with C given: list the records whose category field holds this\n"
      "             text (an empty text lists every record with an e-mail address)\n"
      "\n"
      "With C 0: a phone list to choose an SMS number from (when P is given),\n"
      "then the e-mail list (when E is given). With C given: the e-mail\n"
      "distribution list of CATEGORY. Fields are counted from each line's second\n"
      "character; the last field of a line can't be taken.\n";

// Shorter phone texts are filled up to this width; longer ones are written whole and push the bar
// to the right.
constexpr std::size_t phone_column_width = 24;

// Field numbers from the command line, where 0 stands for no column. The struct is filled by
// position from operands 1 to 4, so the members must keep the order N, E, P, C.
struct Columns {
    FieldNumber name;
    FieldNumber email;
    FieldNumber phone;
    FieldNumber category;
};

void write_usage(cdf::Output& out)
{
    out.write(cdf::format("%s\n"
                          "\a\n\nError!\nCall of MAILROLL: \n"
                          "MAILROLL <input CDF file> <N> <E> <P> <C> <CATEGORY> > <output ADR file>\n\n"
                          "N: Name col, E: Email col, P: Phone col, C: Category col.\n"
                          "See mailroll source file for details.\n"
                          "Are you sure you called MAILROLL with a CDF file as input? MAILROLL doesn't\n"
                          "work with original PDB files, you have to use RECDUMP first! See  file!\n\n",
        cdf::banner("MAILROLL", cdf::NameComma::follows)));
}

// Shared by the plain e-mail list and the category list, so that both have the same line form. It
// writes whatever it is given; the callers leave out records with an empty address.
[[gnu::always_inline]] inline void write_address(
    cdf::Output& out, std::string_view name, std::string_view email)
{
    // The 5 covers the three bytes of the brackets and the blank, and leaves two for end(). Text
    // added to the line needs a larger sum.
    cdf::Line line(out, name.size() + email.size() + 5);
    line.field(name);
    line.text(" <");
    line.field(email);
    line.text(">");
    line.end();
}

// The phone list's line of a record: the phone text, blanks to column 25,
// the bar, a blank, the name and a blank.
[[gnu::always_inline]] inline void write_phone_line(
    cdf::Output& out, const cdf::Record& record, const cdf::Fields& name_and_phone)
{
    // take() fills the array in the order the Fields were built with, here name then phone;
    // changing one order without the other would swap the columns.
    std::array<std::string_view, 2> found;
    name_and_phone.take(record, std::span(found));
    auto [name, phone] = found;
    // Both fields are taken before this test, so a missing name field makes take() throw
    // cdf::MissingField even where the phone field is empty.
    if (phone.empty())
        return;
    // Sizes are unsigned, so a plain subtraction would wrap for a phone text over 24 bytes. A
    // 10-byte text gets 14 blanks; one of 24 or more gets none, and the bar follows it directly.
    std::size_t blanks = phone.size() < phone_column_width ? phone_column_width - phone.size() : 0;
    cdf::Line line(out, phone.size() + blanks + name.size() + 5);
    line.field(phone);
    line.blanks(blanks);
    line.text("| ");
    line.field(name);
    line.text(" ");
    line.end();
}

[[gnu::always_inline]] inline void write_email_line(
    cdf::Output& out, const cdf::Record& record, const cdf::Fields& name_and_email)
{
    std::array<std::string_view, 2> found;
    name_and_email.take(record, std::span(found));
    auto [name, email] = found;
    if (!email.empty())
        write_address(out, name, email);
}

// The category, the e-mail address and the name, in the order they are
// looked for.
[[gnu::always_inline]] inline void write_category_line(
    cdf::Output& out, const cdf::Record& record, const cdf::Fields& fields, const cdf::Substring& wanted)
{
    std::array<std::string_view, 3> found;
    fields.take(record, std::span(found));
    auto [category, email, name] = found;
    // An empty address spares the search. An empty wanted text is found in every category, even an
    // empty one, so then each record with an address is listed.
    if (!email.empty() && wanted.in(category))
        write_address(out, name, email);
}

// Gives the exit status: 1 after a wrong command line, else 0 or what answer() returns. The lists
// for C 0 and the category list exclude each other, because each block tests columns.category.
int mailroll(cdf::Run& run, int argc, char* argv[])
{
    std::optional<cdf::Command> command = cdf::parse_command(argc, argv);
    // A conversion needs exactly six operands, so CATEGORY must be present, if only as an empty
    // text, even with C 0. Other requests aren't counted here.
    if (!command || (command->request == cdf::Request::convert && command->operands.size() != 6)) {
        write_usage(run.out);
        return 1;
    }
    // Requests other than a conversion end here, before operands[0] to operands[5] are read, as
    // their operand count hasn't been checked.
    if (command->request != cdf::Request::convert)
        return run.answer(*command,
            {"MAILROLL", help_text, "contacts.cdf 2 6 3 0 \"\" > contacts.adr", cdf::Reading::drop_first, 0});
    run.output_to(command->output);
    const auto& operands = command->operands;
    std::string input_name = operands[0];
    Columns columns{cdf::column_number(operands[1]), cdf::column_number(operands[2]),
        cdf::column_number(operands[3]), cdf::column_number(operands[4])};
    std::string_view wanted = operands[5];
    cdf::Reading reading = command->data_lines ? cdf::Reading::data_lines : cdf::Reading::drop_first;

    std::string header = cdf::format("%s\n"
                                     "*** Input CDF file: %s\n"
                                     "*** Columns used for: NAME: %i, EMAIL: %i, PHONE NO: %i\n"
                                     "*** Category check options: column %i, category %s\n"
                                     "*** Please wait while processing input file.....\n\n",
        cdf::banner("MAILROLL", cdf::NameComma::follows), input_name, columns.name, columns.email,
        columns.phone, columns.category, wanted);
    cdf::Input& input = run.open(input_name, header);

    if (columns.category == 0 && (columns.phone != 0 || columns.email != 0)) {
        run.note("Category check DISABLED. Creating post.adr compatible output.\n");
        if (columns.phone != 0) {
            run.out.write("========= CTRL-ENTER TO CHOOSE NUMBER FOR SMS! =========\n");
            // Asked for before the phone list reads its first record, because the e-mail list
            // reads the same input from the start again. With P alone there is no second pass.
            if (columns.email != 0)
                input.keep_for_rewind();
            cdf::Fields name_and_phone({columns.name, columns.phone});
            cdf::for_each_record(input, reading, [&out = run.out, name_and_phone](const cdf::Record& record) {
                write_phone_line(out, record, name_and_phone);
            });
            if (columns.email != 0) {
                run.out.write("\n========= END PHONE NUMBERS, START EMAIL ADDRESSES ===========\n\n");
                // Rewinding belongs to the phone block: with P 0 no record has been read yet, and
                // the e-mail list starts on the input as opened.
                input.rewind();
            }
        }
        if (columns.email != 0) {
            cdf::Fields name_and_email({columns.name, columns.email});
            cdf::for_each_record(input, reading, [&out = run.out, name_and_email](const cdf::Record& record) {
                write_email_line(out, record, name_and_email);
            });
        }
    }
    if (columns.category != 0) {
        run.note("Category check ENABLED, creating distribution list compatible output!\n");
        cdf::Fields fields({columns.category, columns.email, columns.name});
        // Built once before the loop, as the constructor prepares the search vectors; each record
        // then only searches.
        cdf::Substring wanted_in_category(wanted);
        cdf::for_each_record(
            input, reading, [&out = run.out, fields, wanted_in_category](const cdf::Record& record) {
                write_category_line(out, record, fields, wanted_in_category);
            });
    }
    // Only a note: the run still ends with status 0.
    if (columns.phone == 0 && columns.email == 0)
        run.note("MAILROLL:\a\nNothing to do, no column for email or phone number given!\n\n");
    return 0;
}

} // namespace

// run_tool() supplies the Run and reaches mailroll() through the lambda, which refers to argc and
// argv in this frame.
int mailroll_main(int argc, char* argv[], const cdf::RunOptions& options)
{
    return cdf::run_tool(
        "LINECOUNT: %i\n\a\a", options, [&](cdf::Run& run) { return mailroll(run, argc, argv); });
}
