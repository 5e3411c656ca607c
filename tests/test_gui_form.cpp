// The main window form: every object against a table written out from the
// form's description, the whole-form facts, slot binding by name, and a
// screenshot of the shown form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaMethod>
#include <QMimeData>
#include <QUrl>
#include <QResource>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QSurfaceFormat>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>

#include <vtkAutoInit.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <vtkRenderer.h>

#include <cstddef>
#include <ostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui_plicora.h"

// VTK picks its OpenGL and interactor classes through object factories that register themselves
// when a module is initialised. Without these two macros the renderer and render window made
// through vtkNew would find no implementation to create. The macros have to stand at global scope,
// so they come before the anonymous namespace opens.
VTK_MODULE_INIT(vtkRenderingOpenGL2);
VTK_MODULE_INIT(vtkInteractionStyle);

// Readable failure output.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// ---------------------------------------------------------------- messages

QStringList g_messages;
// Null until main installs record_message and stores the handler it replaced. record_message tests
// it before calling, so a message arriving before that assignment is recorded and simply not
// passed on.
QtMessageHandler g_previous_handler = nullptr;
// It gates the forwarding alone; recording goes on either way. Whoever switches it off must switch
// it on again, or later tests lose their console messages.
bool g_forward_messages = true;  // off where a warning is provoked on purpose

// Installed by main for the whole run, so every Qt message lands in g_messages in order of
// arrival. Tests that read the list clear it before they build a form, otherwise they would count
// the messages of earlier tests.
void record_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_messages << text;
    if (g_previous_handler && g_forward_messages)
        g_previous_handler(type, context, text);
}

// Filters the recorded messages down to what Qt's binding by name complains about. A complaint
// containing both phrases still counts once, because the two searches are joined in one condition;
// the test that expects exactly one warning relies on that.
QStringList connection_warnings()
{
    QStringList found;
    for (const QString& m : g_messages)
        if (m.contains("connectSlotsByName") || m.contains("No matching signal"))
            found << m;
    return found;
}

// ------------------------------------------------------------ the table

constexpr int kRight = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;
// Compared as a plain int with the label's alignment(), so both the horizontal and the vertical
// flag must be given here.
constexpr int kLabel = Qt::AlignLeft | Qt::AlignVCenter;  // a label's own default
constexpr int kNone = 0;                                  // no alignment to check

// Shared by four rows: the stiffness field and its label on both fold tabs. The test compares it
// letter for letter with the tooltip after the markup is stripped, so wording and spelling must
// change here and in the form together.
const char* const kStiffTip =
    "Specifies the factor by which the mesoderm promordium is stiffer (higher Young's modulus) "
    "than the remaining tissue";
// The plain-text reading of the checkBox_symmetry tooltip; plain_tooltip strips the HTML of the
// real one before the two are compared.
const char* const kSymmetryTip =
    "Suitable for all mirror symmetric morphologies. Mirror plane must be the one passing "
    "through x = 0 and orthogonal to the x-axis. Positive y-axis must point to the posterior of "
    "the animal. Positive z-axis points towards the ventral side.";

// One expected object. The rows are filled by position through ROW_, so the order of these fields
// and the order of the macro's arguments have to change together.
struct Row {
    // Serves twice: as the label in failure output and as the Qt object name the form must have
    // given the object. Binding slots by name depends on that second use.
    const char* member;
    // Fetches the member from whichever form instance a test built. A lambda without captures
    // converts to this plain function pointer, so one static table serves every fixture.
    QObject* (*get)(Ui::PlicoraClass&);
    // Byte position of the member inside the form record. Comparing neighbouring offsets proves
    // that the table lists the members in the order they are declared.
    std::size_t offset;
    const char* cls;
    // Object name of the logical parent, as logical_parent finds it: a tab page names its tab
    // widget, not the stack Qt puts in between. "PlicoraClass" stands for the window itself.
    const char* parent;
    QRect geometry;    // null: the object is placed by a layout or has no rectangle
    bool enabled;
    // For a check box 1 is checked and 0 unchecked. The test also demands -1 on every other
    // widget, so a row written with the wrong macro is noticed.
    int checked;       // -1: not a check box
    // Compared with shown_text. Combo items are joined by '|', so a box with one item is written
    // as just that item and an empty box as "".
    const char* text;  // title, caption, default text, tab title or combo items ('|')
    const char* tip;   // tooltip as plain text, "" when there is none
    // True when the form's tooltip is HTML. The test then also requires the standard html, head
    // and body wrapper around it, while tip still holds the bare text.
    bool rich_tip;
    // The Qt alignment flags as an int. They are compared for line edits and labels and ignored
    // for everything else, where kNone is filled in.
    int alignment;
};

// Builds a row from one member name: #m gives the expected object name, the lambda the access and
// offsetof the position, so the three cannot drift apart. The rectangle passes as a single macro
// argument because its commas sit inside the parentheses of QRect(...).
#define ROW_(m, cls, parent, geo, en, chk, text, tip, rich, align)                          \
    Row{#m, [](Ui::PlicoraClass& u) -> QObject* { return u.m; }, offsetof(Ui_PlicoraClass, m), \
        cls, parent, geo, en, chk, text, tip, rich, align}
// Placed by a rectangle inside its container.
#define AT(m, cls, parent, x, y, w, h, en, chk, text, tip, rich, align) \
    ROW_(m, cls, parent, QRect(x, y, w, h), en, chk, text, tip, rich, align)
// Placed by a layout, or no widget at all.
#define IN(m, cls, parent, text) ROW_(m, cls, parent, QRect(), true, -1, text, "", false, kNone)

// Fixes what the form's labels have in common: enabled, no tooltip, default alignment. A label
// that differs, such as label_9 with its tooltip, is written out with AT instead.
#define LABEL(m, parent, x, y, w, h, text) \
    AT(m, "QLabel", parent, x, y, w, h, true, -1, text, "", false, kLabel)
// Right-aligned, enabled and without a tooltip. Fields with a tooltip, such as lineEdit_gLmax,
// need the long AT form.
#define EDIT(m, parent, x, y, w, h, text) \
    AT(m, "QLineEdit", parent, x, y, w, h, true, -1, text, "", false, kRight)
// Takes the enabled state as an argument, since four of the five start buttons begin disabled.
#define BUTTON(m, parent, x, y, w, h, en, text) \
    AT(m, "QPushButton", parent, x, y, w, h, en, -1, text, "", false, kNone)
// Takes the enabled state and then the check state. Both matter: checkBox_fold1active, for
// example, is disabled and yet checked.
#define CHECK(m, parent, x, y, w, h, en, chk, text) \
    AT(m, "QCheckBox", parent, x, y, w, h, en, chk, text, "", false, kNone)
// The last argument is the items joined by '|'. The scalar-field boxes pass "" because the form
// leaves them empty.
#define COMBO(m, parent, x, y, w, h, items) \
    AT(m, "QComboBox", parent, x, y, w, h, true, -1, items, "", false, kNone)

// The expected form, one row per member, built on the first call and shared by the tests. The row
// order is data too: the tests on the record, on container children and on the focus chain read it
// as the creation order. A new object therefore goes in at the place where the form creates it,
// not at the end.
const std::vector<Row>& form_table()
{
    // The rows keep pointers to string literals and to the two tooltip constants, all of static
    // lifetime, so the table can stay alive for the whole run.
    static const std::vector<Row> rows = {
        IN(actionOpen_session, "QAction", "PlicoraClass", "Open session ..."),
        IN(actionSave_session, "QAction", "PlicoraClass", "Save session ..."),
        IN(actionExit_application, "QAction", "PlicoraClass", "Exit application"),
        IN(actionExport_obj, "QAction", "PlicoraClass", "Export OBJ ..."),
        IN(actionSave_shp3, "QAction", "PlicoraClass", "Save shp3"),
        IN(centralWidget, "QWidget", "PlicoraClass", ""),
        IN(gridLayout, "QGridLayout", "centralWidget", ""),
        IN(groupBox, "QGroupBox", "centralWidget", ""),
        IN(verticalLayout_2, "QVBoxLayout", "groupBox", ""),
        IN(groupBox_3, "QGroupBox", "groupBox", "Shell geometry, visualization and constraints"),
        LABEL(label, "groupBox_3", 10, 90, 101, 21, "L max mid-plane"),
        BUTTON(pushButton_load_undeformed, "groupBox_3", 10, 27, 211, 31, true, "Load undeformed surface ..."),
        BUTTON(pushButton_reset_view, "groupBox_3", 370, 110, 93, 28, true, "Reset view"),
        BUTTON(pushButton_mid_plane, "groupBox_3", 270, 20, 93, 28, true, "Mid-plane"),
        BUTTON(pushButton_section, "groupBox_3", 270, 50, 93, 28, true, "Section"),
        BUTTON(pushButton_axis_toggle, "groupBox_3", 370, 80, 93, 28, true, "Axis "),
        BUTTON(pushButton_rot_z, "groupBox_3", 470, 20, 93, 28, true, "Rotate z pi/2"),
        BUTTON(pushButton_rot_y, "groupBox_3", 470, 50, 93, 28, true, "Rotate y pi/2"),
        BUTTON(pushButton_rot_x, "groupBox_3", 470, 80, 93, 28, true, "Rotate x pi/2"),
        LABEL(label_16, "groupBox_3", 10, 167, 121, 31, "Constraining surface\nseparation"),
        EDIT(lineEdit_VMscale, "groupBox_3", 140, 167, 41, 21, "5.0"),
        BUTTON(pushButton_cube_axis_toggle, "groupBox_3", 370, 20, 93, 28, true, "Ruler"),
        LABEL(label_12, "groupBox_3", 10, 137, 151, 31, "L max for scalar fields"),
        AT(lineEdit_gLmax, "QLineEdit", "groupBox_3", 140, 142, 41, 22, true, -1, "70",
           "L max for the scalar field representation", false, kRight),
        BUTTON(pushButton_curvature, "groupBox_3", 270, 80, 93, 28, true, "curvature"),
        BUTTON(pushButton_constraint_surface, "groupBox_3", 270, 110, 93, 28, true, "Constrnt Surf"),
        LABEL(label_21, "groupBox_3", 180, 170, 51, 16, "micron"),
        CHECK(checkBox_vm, "groupBox_3", 270, 140, 51, 20, true, 1, "VM"),
        CHECK(checkBox_inner, "groupBox_3", 270, 160, 51, 20, true, 1, "inner"),
        CHECK(checkBox_outer, "groupBox_3", 270, 180, 61, 20, true, 1, "outer"),
        AT(checkBox_HiRes, "QCheckBox", "groupBox_3", 480, 170, 91, 20, true, 1, "HiRes plot",
           "Check to show higher resolution mesh updated during optimization.", false, kNone),
        BUTTON(pushButton_load_starting, "groupBox_3", 10, 57, 211, 31, true, "Load starting surface ..."),
        AT(lineEdit_opt_plot_frequency, "QLineEdit", "groupBox_3", 533, 144, 31, 22, true, -1, "20",
           "Frequency of plot updates during optimization (in function calls)", false, kRight),
        LABEL(label_48, "groupBox_3", 480, 140, 51, 31, "Opt. plot"),
        EDIT(lineEdit_Lmax, "groupBox_3", 140, 90, 41, 22, "36"),
        EDIT(lineEdit_gdim, "groupBox_3", 150, 115, 31, 22, "60"),
        LABEL(label_49, "groupBox_3", 10, 116, 121, 21, "Gaussian base grid"),
        AT(checkBox_symmetry, "QCheckBox", "groupBox_3", 340, 135, 121, 31, true, 0, "force y-z symm.",
           kSymmetryTip, true, kNone),
        BUTTON(pushButton_active_region_view, "groupBox_3", 370, 50, 93, 28, true, "Active region"),
        BUTTON(pushButton_set_undef, "groupBox_3", 470, 110, 93, 28, true, "Set as undef."),
        AT(checkBox_C_o_model, "QCheckBox", "groupBox_3", 340, 180, 111, 20, true, 1, "use undef. C_o",
           "Check to use undeformed surface to determine preferred curvature during simulation.",
           true, kNone),
        AT(checkBox_symmetry_vfi, "QCheckBox", "groupBox_3", 340, 155, 121, 31, false, 0, "use VFI prior",
           "For fruit-fly VFI quantification only.", true, kNone),

        IN(groupBox_4, "QGroupBox", "groupBox", "Tissue properties"),
        LABEL(label_5, "groupBox_4", 30, 22, 61, 16, "Material"),
        COMBO(comboBox_material_model, "groupBox_4", 30, 40, 171, 22, "Generalized neo-Hookean"),
        EDIT(lineEdit_young, "groupBox_4", 120, 80, 61, 16, "100"),
        AT(lineEdit_poisson, "QLineEdit", "groupBox_4", 150, 100, 31, 16, true, -1, "0.45",
           "Poisson's ratio of water is 0.5", false, kRight),
        LABEL(label_6, "groupBox_4", 180, 80, 41, 16, "Pascal"),
        LABEL(label_7, "groupBox_4", 10, 80, 101, 16, "Young's modulus"),
        LABEL(label_8, "groupBox_4", 10, 100, 91, 16, "  Poisson's ratio"),
        EDIT(lineEdit_D, "groupBox_4", 150, 120, 31, 16, "0.5"),
        LABEL(label_13, "groupBox_4", 180, 120, 51, 16, "micron"),
        LABEL(label_14, "groupBox_4", 20, 120, 91, 20, "Shell thickness"),
        AT(tabWidget_2, "QTabWidget", "groupBox_4", 250, 10, 311, 161, true, -1, "", "", false, kNone),

        IN(tab_6, "QWidget", "tabWidget_2", "Fold 1"),
        EDIT(lineEdit_gamma1, "tab_6", 140, 30, 41, 22, "1.0"),
        LABEL(label_3, "tab_6", 0, 60, 31, 16, "SF 2"),
        EDIT(lineEdit_gamma2, "tab_6", 140, 60, 41, 22, "1.0"),
        COMBO(comboBox_sf1, "tab_6", 32, 30, 101, 22, ""),
        LABEL(label_2, "tab_6", 0, 30, 31, 16, "SF 1"),
        LABEL(label_18, "tab_6", 90, 0, 91, 31, "Max. field cutoff"),
        COMBO(comboBox_sf2, "tab_6", 32, 60, 101, 22, ""),
        LABEL(label_4, "tab_6", 0, 90, 31, 16, "SF 3"),
        EDIT(lineEdit_gamma3, "tab_6", 140, 90, 41, 22, "-1.0"),
        EDIT(lineEdit_mp_cutoff, "tab_6", 190, 5, 41, 22, "0.33"),
        COMBO(comboBox_sf3, "tab_6", 32, 90, 101, 22, ""),
        CHECK(checkBox_fold1active, "tab_6", 10, 4, 61, 20, false, 1, "Active"),
        AT(lineEdit_stiff_fac, "QLineEdit", "tab_6", 210, 60, 31, 16, true, -1, "20", kStiffTip, true, kRight),
        AT(label_9, "QLabel", "tab_6", 200, 30, 81, 31, true, -1, "Active region\nstiffness\nfactor",
           kStiffTip, true, kLabel),
        LABEL(label_10, "tab_6", 200, 80, 101, 31, "Active region\ntarget curvature"),
        LABEL(label_11, "tab_6", 240, 110, 51, 16, "/micron"),
        EDIT(lineEdit_active_region_curvature, "tab_6", 210, 110, 31, 16, "20"),

        IN(tab_7, "QWidget", "tabWidget_2", "Fold 2"),
        EDIT(lineEdit_gamma2_2, "tab_7", 140, 60, 41, 22, "1.0"),
        COMBO(comboBox_sf1_2, "tab_7", 32, 30, 101, 22, ""),
        EDIT(lineEdit_gamma1_2, "tab_7", 140, 30, 41, 22, "1.0"),
        LABEL(label_50, "tab_7", 90, 0, 91, 31, "Max. field cutoff"),
        COMBO(comboBox_sf2_2, "tab_7", 32, 60, 101, 22, ""),
        EDIT(lineEdit_gamma3_2, "tab_7", 140, 90, 41, 22, "-1.0"),
        CHECK(checkBox_fold1active_2, "tab_7", 10, 4, 61, 20, false, 1, "Active"),
        EDIT(lineEdit_mp_cutoff_2, "tab_7", 190, 5, 41, 22, "0.33"),
        COMBO(comboBox_sf3_2, "tab_7", 32, 90, 101, 22, ""),
        LABEL(label_51, "tab_7", 0, 60, 31, 16, "SF 2"),
        LABEL(label_52, "tab_7", 0, 30, 31, 16, "SF 1"),
        LABEL(label_53, "tab_7", 0, 90, 31, 16, "SF 3"),
        AT(lineEdit_stiff_fac_2, "QLineEdit", "tab_7", 210, 60, 31, 16, true, -1, "10", kStiffTip, true, kRight),
        AT(label_54, "QLabel", "tab_7", 200, 30, 81, 31, true, -1, "Active region\nstiffness\nfactor",
           kStiffTip, true, kLabel),
        LABEL(label_55, "tab_7", 200, 80, 101, 31, "Active region\ntarget curvature"),
        LABEL(label_56, "tab_7", 240, 110, 51, 16, "/micron"),
        EDIT(lineEdit_active_region_curvature_2, "tab_7", 210, 110, 31, 16, "10"),

        IN(tabWidget, "QTabWidget", "groupBox", ""),
        IN(tab_5, "QWidget", "tabWidget", "ISRES (NLopt)"),
        EDIT(lineEdit_ISRES_max_fun, "tab_5", 100, 10, 51, 20, "10000"),
        LABEL(label_42, "tab_5", 10, 10, 91, 20, "Max. fun evals"),
        EDIT(lineEdit_ISRES_Lmax_fit, "tab_5", 110, 40, 31, 20, "9"),
        BUTTON(pushButton_start_ISRES, "tab_5", 420, 0, 51, 28, false, "Start"),
        LABEL(label_43, "tab_5", 40, 40, 51, 20, "L max fit"),
        BUTTON(pushButton_stop_ISRES, "tab_5", 420, 30, 51, 28, true, "Stop"),
        EDIT(lineEdit_ISRES_pop, "tab_5", 250, 10, 31, 20, "0"),
        LABEL(label_44, "tab_5", 160, 10, 91, 20, "Init. population"),
        EDIT(lineEdit_ISRES_vtol, "tab_5", 250, 40, 41, 20, "1e-6"),
        LABEL(label_45, "tab_5", 210, 40, 41, 20, "Vol. tol."),
        EDIT(lineEdit_ISRES_lb, "tab_5", 350, 10, 31, 20, "-0.1"),
        EDIT(lineEdit_ISRES_ub, "tab_5", 350, 30, 31, 20, "0.1"),
        LABEL(label_46, "tab_5", 310, 10, 41, 20, "low bd."),
        LABEL(label_47, "tab_5", 310, 30, 41, 20, "up bd."),

        IN(tab_4, "QWidget", "tabWidget", "SBPLX (NLopt)"),
        BUTTON(pushButton_stop_SBPLX, "tab_4", 420, 30, 51, 28, true, "Stop"),
        BUTTON(pushButton_start_SBPLX, "tab_4", 420, 0, 51, 28, true, "Start"),
        LABEL(label_37, "tab_4", 250, 30, 61, 20, "Inter. pen."),
        LABEL(label_38, "tab_4", 160, 40, 41, 20, "Init dx"),
        LABEL(label_39, "tab_4", 10, 10, 91, 20, "Max. fun evals"),
        LABEL(label_40, "tab_4", 260, 10, 51, 20, "Vol. pen."),
        EDIT(lineEdit_SBPLX_gamma_inter, "tab_4", 310, 30, 41, 20, "1e24"),
        EDIT(lineEdit_SBPLX_dx, "tab_4", 200, 40, 41, 20, "1e-1"),
        EDIT(lineEdit_SBPLX_gamma_v, "tab_4", 310, 10, 41, 20, "5e-2"),
        EDIT(lineEdit_SBPLX_Lmax_fit, "tab_4", 110, 40, 31, 20, "36"),
        EDIT(lineEdit_SBPLX_max_fun, "tab_4", 110, 10, 51, 20, "500000"),
        LABEL(label_41, "tab_4", 40, 40, 51, 20, "L max fit"),

        IN(tab_3, "QWidget", "tabWidget", "COBYLA (NLopt)"),
        BUTTON(pushButton_start_COBYLA, "tab_3", 420, 0, 51, 28, false, "Start"),
        LABEL(label_32, "tab_3", 40, 40, 51, 20, "L max fit"),
        EDIT(lineEdit_COBYLA_Lmax_fit, "tab_3", 110, 40, 31, 20, "8"),
        BUTTON(pushButton_stop_COBYLA, "tab_3", 420, 30, 51, 28, true, "Stop"),
        LABEL(label_33, "tab_3", 10, 10, 91, 20, "Max. fun evals"),
        EDIT(lineEdit_COBYLA_max_fun, "tab_3", 100, 10, 51, 20, "10000"),
        EDIT(lineEdit_COBYLA_xtol, "tab_3", 200, 10, 41, 20, "1e-4"),
        LABEL(label_34, "tab_3", 170, 10, 41, 20, "Xtol"),
        EDIT(lineEdit_COBYLA_dx, "tab_3", 200, 40, 41, 20, "1e-1"),
        LABEL(label_35, "tab_3", 160, 40, 41, 20, "Init dx"),
        EDIT(lineEdit_COBYLA_vtol, "tab_3", 300, 10, 41, 20, "1e-6"),
        LABEL(label_36, "tab_3", 260, 10, 41, 20, "Vol. tol."),

        IN(tab, "QWidget", "tabWidget", "PSO"),
        EDIT(lineEdit_PSO_maxiter, "tab", 140, 0, 41, 20, "50"),
        LABEL(label_23, "tab", 10, 0, 141, 20, "Max. no. of iterations"),
        LABEL(label_24, "tab", 10, 20, 151, 20, "Vol. constraint penalty"),
        EDIT(lineEdit_PSO_TolCon, "tab", 140, 20, 41, 16, "1.0e3"),
        LABEL(label_25, "tab", 10, 40, 41, 20, "sigma"),
        LABEL(label_26, "tab", 100, 40, 51, 20, "L max fit"),
        EDIT(lineEdit_PSO_Lmax_fit, "tab", 150, 40, 31, 20, "6"),
        BUTTON(pushButton_start_PSO, "tab", 420, 0, 51, 28, false, "Start"),
        EDIT(lineEdit_PSO_sigma, "tab", 50, 40, 31, 20, "0.8"),
        BUTTON(pushButton_stop_PSO, "tab", 420, 30, 51, 28, true, "Stop"),
        LABEL(label_27, "tab", 190, 0, 91, 20, "Population size"),
        EDIT(lineEdit_PSO_pop_size, "tab", 280, 0, 31, 20, "30"),
        LABEL(label_28, "tab", 200, 20, 81, 20, "Max. velocity"),
        EDIT(lineEdit_PSO_max_velocity, "tab", 280, 20, 41, 20, "0.5"),
        EDIT(lineEdit_PSO_w, "tab", 280, 40, 41, 20, "0.07"),
        LABEL(label_29, "tab", 190, 40, 81, 20, "Inertia weight"),
        EDIT(lineEdit_PSO_c1, "tab", 380, 0, 21, 20, "2"),
        LABEL(label_30, "tab", 320, 0, 51, 20, "cognition"),
        LABEL(label_31, "tab", 340, 20, 41, 20, "social"),
        EDIT(lineEdit_PSO_c2, "tab", 380, 20, 21, 20, "2"),

        IN(tab_2, "QWidget", "tabWidget", "MMC"),
        LABEL(label_15, "tab_2", 0, 10, 141, 20, "Max. no. of iterations"),
        LABEL(label_20, "tab_2", 290, 10, 41, 20, "sigma"),
        LABEL(label_19, "tab_2", 270, 30, 51, 20, "L max fit"),
        EDIT(lineEdit_MMC_Lmax_fit, "tab_2", 330, 30, 31, 20, "8"),
        EDIT(lineEdit_MMC_maxiter, "tab_2", 150, 10, 41, 20, "50"),
        LABEL(label_17, "tab_2", 0, 30, 151, 20, "Vol. constraint penalty"),
        BUTTON(pushButton_start, "tab_2", 420, 0, 51, 28, false, "Start"),
        EDIT(lineEdit_MMC_TolCon, "tab_2", 150, 30, 41, 16, "1.0e3"),
        EDIT(lineEdit_MMC_sigma, "tab_2", 330, 10, 31, 20, "0.8"),
        EDIT(lineEdit_MMC_T, "tab_2", 220, 10, 51, 20, "5e3"),
        BUTTON(pushButton_stop, "tab_2", 420, 30, 51, 28, true, "Stop"),
        LABEL(label_22, "tab_2", 210, 10, 16, 20, "T"),

        IN(groupBox_5, "QGroupBox", "groupBox", ""),
        IN(verticalLayout_3, "QVBoxLayout", "groupBox_5", ""),
        IN(pushButton_status, "QPushButton", "groupBox_5", "Status"),
        IN(pushButton_clear, "QPushButton", "groupBox_5", "Clear"),
        IN(textBrowser_report, "QTextBrowser", "groupBox_5", ""),
        IN(groupBox_2, "QGroupBox", "centralWidget", ""),
        IN(verticalLayout, "QVBoxLayout", "groupBox_2", ""),
        IN(vtkWidget1, "QVTKOpenGLNativeWidget", "groupBox_2", ""),
        IN(vtkWidget2, "QVTKOpenGLNativeWidget", "groupBox_2", ""),
        AT(menuBar, "QMenuBar", "PlicoraClass", 0, 0, 1224, 26, true, -1, "", "", false, kNone),
        IN(menuFile, "QMenu", "menuBar", "File"),
        IN(mainToolBar, "QToolBar", "PlicoraClass", ""),
        IN(statusBar, "QStatusBar", "PlicoraClass", ""),
    };
    return rows;
}

// The logical parent: a tab page's Qt parent is the tab widget's stack.
QObject* logical_parent(QObject* o)
{
    // Both casts are needed: the parent must be a stacked widget and that stack must belong to a
    // tab widget. For tab_6 the Qt parent is the inner stack, and the function steps over it to
    // tabWidget_2. An object without a parent gives null, which the caller asserts against.
    QObject* p = o->parent();
    if (p && qobject_cast<QStackedWidget*>(p) && qobject_cast<QTabWidget*>(p->parent()))
        return p->parent();
    return p;
}

// Reads the one user-visible text of an object by trying the widget classes in turn. An object
// with none of these texts, such as a layout or a view, ends at the null string, which converts to
// "" and so matches a row with an empty text.
QString shown_text(QObject* o)
{
    if (auto* a = qobject_cast<QAction*>(o))
        return a->text();
    if (auto* m = qobject_cast<QMenu*>(o))
        return m->title();
    if (auto* g = qobject_cast<QGroupBox*>(o))
        return g->title();
    // QAbstractButton covers push buttons and check boxes in one step.
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(o))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(o))
        return e->text();
    if (auto* t = qobject_cast<QTextBrowser*>(o))
        return t->toPlainText();
    // Joins the items with the separator the table uses. No items give an empty string, and one
    // item gives its text without any bar.
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items.join('|');
    }
    // Reached by objects that carry no text of their own. If the logical parent is a tab widget,
    // the object is one of its pages and its text is the tab title, which the tab widget holds and
    // not the page. That is also why the static_cast to QWidget holds for the table's objects.
    if (auto* tabs = qobject_cast<QTabWidget*>(logical_parent(o)))
        return tabs->tabText(tabs->indexOf(static_cast<QWidget*>(o)));
    return QString();
}

// Brings rich and plain tooltips to one form so the table need not repeat markup. A tip such as
// <html><head/><body><p>For fruit-fly VFI quantification only.</p></body></html> comes out as the
// sentence alone; a plain tip is returned unchanged.
QString plain_tooltip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// The form's objects in table order, so position i here belongs to row i. The pointers stay owned
// by the window and are valid only while it lives.
std::vector<QObject*> record_objects(Ui::PlicoraClass& ui)
{
    std::vector<QObject*> objects;
    for (const Row& r : form_table())
        objects.push_back(r.get(ui));
    return objects;
}

// A form on a bare main window, as the table describes it.
class FormOnBareWindow : public ::testing::Test {
protected:
    // The messages are cleared before setupUi because binding by name runs inside it, and the
    // warning test wants the complaints of this very form. Each test gets a fresh window, so a
    // test may retranslate or change its form freely.
    void SetUp() override
    {
        g_messages.clear();
        window = std::make_unique<QMainWindow>();
        ui.setupUi(window.get());
    }
    // Deleting the window deletes the objects parented to it, so the pointers in ui must not be
    // used after this.
    void TearDown() override { window.reset(); }

    // findChild searches the descendants and not the object it is called on, so the window's own
    // name is compared first. Rows whose parent is "PlicoraClass" need that branch. An unknown
    // name gives null, which then fails the comparison of parents.
    QObject* by_name(const char* name)
    {
        if (window->objectName() == name)
            return window.get();
        return window->findChild<QObject*>(name);
    }

    std::unique_ptr<QMainWindow> window;
    Ui::PlicoraClass ui;
};

// Walks the table once and checks each object in stages: what any QObject has, then the
// action-only facts, then the widget facts. Actions and layouts leave the loop early because they
// are not widgets. The trace names the member, since the expectations below are the same lines for
// every row.
TEST_F(FormOnBareWindow, EveryObjectMatchesItsRow)
{
    for (const Row& r : form_table()) {
        SCOPED_TRACE(r.member);
        QObject* o = r.get(ui);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->objectName(), QString(r.member));
        // className() gives the exact class, so a subclass put in place of the expected widget
        // fails here although a qobject_cast would accept it.
        EXPECT_STREQ(o->metaObject()->className(), r.cls);
        QObject* parent = logical_parent(o);
        ASSERT_NE(parent, nullptr);
        // Compares objects and not names, so a second object with the right name in the wrong
        // place does not pass.
        EXPECT_EQ(parent, by_name(r.parent)) << "parent is " << parent->objectName().toStdString();
        EXPECT_EQ(shown_text(o).toStdString(), std::string(r.text));

        // Actions are finished here. They must be enabled, not checkable, and without shortcut,
        // icon or status tip, none of which the table has a column for.
        if (auto* a = qobject_cast<QAction*>(o)) {
            EXPECT_TRUE(a->isEnabled());
            EXPECT_FALSE(a->isCheckable());
            EXPECT_TRUE(a->shortcut().isEmpty());
            EXPECT_TRUE(a->icon().isNull());
            EXPECT_TRUE(a->statusTip().isEmpty());
            continue;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;  // layouts: checked with the layout facts
        // A default QRect() is null, which is how IN marks objects without a rectangle to check.
        // The window is not shown in this fixture, so the rectangles read here are still the ones
        // the form set.
        if (!r.geometry.isNull()) {
            EXPECT_EQ(w->geometry(), r.geometry);
        }
        // isEnabled() is the effective state: a widget inside a disabled container reports false
        // as well. A container disabled by mistake would therefore show up in the rows of its
        // children.
        EXPECT_EQ(w->isEnabled(), r.enabled);
        if (auto* box = qobject_cast<QCheckBox*>(o)) {
            EXPECT_EQ(box->isChecked() ? 1 : 0, r.checked);
        } else {
            EXPECT_EQ(r.checked, -1);
        }
        // This holds for the toggling buttons too: "Axis " and "Ruler" are plain push buttons, so
        // they keep no pressed state that could tell whether the thing is shown.
        if (auto* b = qobject_cast<QPushButton*>(o)) {
            EXPECT_FALSE(b->isCheckable());
        }
        EXPECT_EQ(plain_tooltip(w->toolTip()).toStdString(), std::string(r.tip));
        // Checked apart from the text, because plain_tooltip makes a rich and a plain tip with the
        // same words look equal.
        EXPECT_EQ(Qt::mightBeRichText(w->toolTip()), r.rich_tip);
        if (r.rich_tip) {
            EXPECT_TRUE(w->toolTip().startsWith("<html><head/><body><p>"));
            EXPECT_TRUE(w->toolTip().endsWith("</p></body></html>"));
        }
        if (auto* e = qobject_cast<QLineEdit*>(o)) {
            EXPECT_EQ(int(e->alignment()), r.alignment);
            // No validator, no input mask and Qt's default length limit: the fields pass on
            // whatever is typed, so checking the text is left to the code that reads it.
            EXPECT_EQ(e->validator(), nullptr);
            EXPECT_TRUE(e->inputMask().isEmpty());
            EXPECT_EQ(e->maxLength(), 32767);
        }
        if (auto* l = qobject_cast<QLabel*>(o)) {
            EXPECT_EQ(int(l->alignment()), r.alignment);
        }
        // The platform style everywhere.
        EXPECT_TRUE(w->styleSheet().isEmpty());
        // Qt raises these attributes on a widget that was given a font or palette of its own.
        // Together with the empty style sheet they show that the look is inherited.
        EXPECT_FALSE(w->testAttribute(Qt::WA_SetFont));
        EXPECT_FALSE(w->testAttribute(Qt::WA_SetPalette));
    }
}

// Three facts together prove the table complete: the record has the size of 179 pointers, the
// table has 179 rows, and the offsets rise strictly. No member can then be missing or listed
// twice. Adding an object to the form means changing the number in each of these places.
TEST_F(FormOnBareWindow, RecordHolds179DistinctObjectsInCreationOrder)
{
    // Stops the build, not just the test, when the record gains or loses a member, so the table
    // cannot fall behind the form unnoticed.
    static_assert(sizeof(Ui::PlicoraClass) == 179 * sizeof(void*), "one pointer per object");
    const auto& rows = form_table();
    ASSERT_EQ(rows.size(), 179u);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_GT(rows[i].offset, rows[i - 1].offset) << rows[i].member << " is out of record order";

    std::vector<QObject*> objects = record_objects(ui);
    // Distinct offsets do not exclude two members pointing at one object; the set of pointers
    // does.
    QSet<QObject*> distinct(objects.begin(), objects.end());
    EXPECT_EQ(distinct.size(), 179);

    std::map<std::string, int> per_class;
    for (QObject* o : objects)
        ++per_class[o->metaObject()->className()];
    // The counts add up to 179. The eight plain QWidgets are the central widget and the seven tab
    // pages. The 50 line edits are counted again in the drop test, which visits each of them.
    const std::map<std::string, int> expected = {
        {"QAction", 5}, {"QWidget", 8}, {"QGridLayout", 1}, {"QVBoxLayout", 3},
        {"QGroupBox", 5}, {"QLabel", 56}, {"QPushButton", 26}, {"QLineEdit", 50},
        {"QCheckBox", 9}, {"QComboBox", 7}, {"QTabWidget", 2}, {"QTextBrowser", 1},
        {"QVTKOpenGLNativeWidget", 2}, {"QMenuBar", 1}, {"QMenu", 1}, {"QToolBar", 1},
        {"QStatusBar", 1}};
    EXPECT_EQ(per_class, expected);
}

// Groups the table's objects by their real Qt parent and compares each group with that parent's
// child list. The child list is first reduced to objects of the table, because Qt adds internal
// children of its own to many widgets.
TEST_F(FormOnBareWindow, ChildrenOfEveryContainerComeInCreationOrder)
{
    // Qt keeps children in the order they were given their parent.
    std::map<QObject*, std::vector<QObject*>> expected;
    QSet<QObject*> in_record;
    for (const Row& r : form_table()) {
        QObject* o = r.get(ui);
        // The real parent is used here and not the logical one, since the child list belongs to
        // the real one. Pushing in table order makes each group the expected order.
        expected[o->parent()].push_back(o);
        in_record.insert(o);
    }
    for (const auto& entry : expected) {
        // A tab stack keeps its pages in stacking order (the current page is
        // raised); the page order is checked through the tab indices.
        if (qobject_cast<QStackedWidget*>(entry.first))
            continue;
        SCOPED_TRACE(entry.first->objectName().toStdString());
        std::vector<QObject*> actual;
        for (QObject* c : entry.first->children())
            if (in_record.contains(c))
                actual.push_back(c);
        EXPECT_EQ(actual, entry.second);
    }
}

TEST_F(FormOnBareWindow, FocusChainFollowsCreationOrder)
{
    // No tab order is set, so keyboard focus walks the widgets as created.
    std::vector<QWidget*> expected;
    // Expected are the table's widgets in creation order. Layouts and actions drop out at the
    // cast, since they cannot hold the focus.
    for (QObject* o : record_objects(ui))
        if (auto* w = qobject_cast<QWidget*>(o))
            if (!w->isWindow())  // the menu is a pop-up with a chain of its own
                expected.push_back(w);
    QSet<QWidget*> wanted(expected.begin(), expected.end());
    std::vector<QWidget*> chain;
    // The focus chain is a ring through the widgets of a window, so the walk starts after the
    // window and ends on reaching it again. Internal widgets on the way, which the table does not
    // list, are skipped.
    for (QWidget* w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain())
        if (wanted.contains(w))
            chain.push_back(w);
    EXPECT_EQ(chain, expected);
}

TEST_F(FormOnBareWindow, WindowTitleSizeDropsAndIcon)
{
    EXPECT_EQ(window->objectName(), QString("PlicoraClass"));
    EXPECT_EQ(window->windowTitle(), QString("KORVEL v1.0"));
    EXPECT_EQ(window->size(), QSize(1224, 783));
    // Drops are accepted by the window as a whole; the drop test further down depends on this to
    // see a file dropped over a child widget arrive here.
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_EQ(window->centralWidget(), ui.centralWidget);
    EXPECT_EQ(window->menuBar(), ui.menuBar);
    EXPECT_EQ(window->statusBar(), ui.statusBar);
    EXPECT_EQ(window->toolBarArea(ui.mainToolBar), Qt::TopToolBarArea);
    EXPECT_TRUE(ui.mainToolBar->actions().isEmpty());
    EXPECT_TRUE(ui.statusBar->currentMessage().isEmpty());

    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Exactly one size means the icon is built from the single image that the resource test below
    // examines, with no scaled variants added.
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(442, 413)});
}

TEST(WindowIconResource, IsAnUncompressedVersionOnePngOfTheRightShape)
{
    const QString path = ":/Plicora/Resources/winicon.PNG";
    QResource resource(path);
    ASSERT_TRUE(resource.isValid());
    // With no compression the resource size is the size of the file itself, which makes the byte
    // count on the next line meaningful.
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);
    EXPECT_EQ(resource.size(), 30931);
    // Format version 1 stores no modification times.
    EXPECT_FALSE(resource.lastModified().isValid());
    // Directory "Plicora", directory "Resources", file "winicon.PNG".
    EXPECT_TRUE(QDir(":/").entryList().contains("Plicora"));
    // Below the "Plicora" directory the lists must match exactly. The root above is only searched
    // for the name, because other resources compiled into the program, Qt's own among them, share
    // it.
    EXPECT_EQ(QDir(":/Plicora").entryList(), QStringList("Resources"));
    EXPECT_EQ(QDir(":/Plicora/Resources").entryList(), QStringList("winicon.PNG"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 33 bytes are the 8-byte PNG signature and the complete IHDR chunk of 25: 4 for the length, 4
    // for the type, 13 of data and 4 for the checksum. The assertion also keeps the indexing of
    // bytes 24 and 25 below within range.
    ASSERT_GE(bytes.size(), 33);
    EXPECT_EQ(bytes.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    // The chunk type follows the signature and the 4-byte length, hence offset 12. Width and
    // height take bytes 16 to 23, which puts the bit depth at 24 and the colour type at 25.
    EXPECT_EQ(bytes.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(uchar(bytes[24]), 8);  // bits per channel
    EXPECT_EQ(uchar(bytes[25]), 6);  // colour type RGBA
    QImage image;
    // The header bytes alone do not prove a readable picture, so it is decoded in full. The format
    // is named to keep another image reader from accepting the data.
    ASSERT_TRUE(image.loadFromData(bytes, "PNG"));
    EXPECT_EQ(image.size(), QSize(442, 413));
    EXPECT_TRUE(image.hasAlphaChannel());
}

// Checks what decides how the form behaves on resizing: size policies and limits first, then the
// four layouts with their contents, then the containers that must have no layout. The resize at
// the end of the screenshot test shows these settings at work.
TEST_F(FormOnBareWindow, SizesPoliciesAndLayouts)
{
    struct Policy {
        QWidget* w;
        QSizePolicy::Policy h, v;
        QSize min, max;
    };
    // Qt's largest widget dimension, which maximumSize() reports when no maximum was set.
    const int big = 16777215;
    // Equal minimum and maximum heights pin groupBox_3 at 200, groupBox_4 at 170 and tabWidget at
    // 100, although their policy is Preferred. groupBox instead holds its width through the Fixed
    // policy, with 600 as the lower limit.
    const std::vector<Policy> policies = {
        {ui.groupBox, QSizePolicy::Fixed, QSizePolicy::Preferred, {600, 0}, {big, big}},
        {ui.groupBox_3, QSizePolicy::Preferred, QSizePolicy::Preferred, {0, 200}, {big, 200}},
        {ui.groupBox_4, QSizePolicy::Preferred, QSizePolicy::Preferred, {0, 170}, {big, 170}},
        {ui.tabWidget, QSizePolicy::Preferred, QSizePolicy::Preferred, {0, 100}, {big, 100}},
        {ui.groupBox_5, QSizePolicy::Expanding, QSizePolicy::Preferred, {0, 0}, {big, big}},
        {ui.pushButton_status, QSizePolicy::Preferred, QSizePolicy::Fixed, {0, 0}, {big, big}},
        {ui.pushButton_clear, QSizePolicy::Preferred, QSizePolicy::Fixed, {0, 0}, {big, big}},
        {ui.textBrowser_report, QSizePolicy::Preferred, QSizePolicy::Preferred, {0, 0}, {big, big}},
        {ui.groupBox_2, QSizePolicy::Preferred, QSizePolicy::Preferred, {0, 0}, {big, big}},
        {ui.vtkWidget1, QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding, {571, 500}, {big, big}},
        {ui.vtkWidget2, QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding, {571, 100}, {big, big}},
    };
    for (const Policy& p : policies) {
        SCOPED_TRACE(p.w->objectName().toStdString());
        EXPECT_EQ(p.w->sizePolicy().horizontalPolicy(), p.h);
        EXPECT_EQ(p.w->sizePolicy().verticalPolicy(), p.v);
        EXPECT_EQ(p.w->sizePolicy().horizontalStretch(), 0);
        EXPECT_EQ(p.w->sizePolicy().verticalStretch(), 0);
        EXPECT_EQ(p.w->minimumSize(), p.min);
        EXPECT_EQ(p.w->maximumSize(), p.max);
    }

    struct Box {
        QLayout* layout;
        QWidget* owner;
        std::vector<QWidget*> items;
    };
    // The items are listed in layout order, which for the vertical boxes is the order from top to
    // bottom.
    const std::vector<Box> boxes = {
        {ui.verticalLayout_2, ui.groupBox, {ui.groupBox_3, ui.groupBox_4, ui.tabWidget, ui.groupBox_5}},
        {ui.verticalLayout_3, ui.groupBox_5, {ui.pushButton_status, ui.pushButton_clear, ui.textBrowser_report}},
        {ui.verticalLayout, ui.groupBox_2, {ui.vtkWidget1, ui.vtkWidget2}},
        {ui.gridLayout, ui.centralWidget, {ui.groupBox, ui.groupBox_2}},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.layout->objectName().toStdString());
        EXPECT_EQ(b.owner->layout(), b.layout);
        // For the grid, spacing() gives a value only when the horizontal and vertical spacing
        // agree and -1 otherwise, so this one check covers both directions.
        EXPECT_EQ(b.layout->spacing(), 6);
        EXPECT_EQ(b.layout->contentsMargins(), QMargins(11, 11, 11, 11));
        std::vector<QWidget*> items;
        for (int i = 0; i < b.layout->count(); ++i) {
            EXPECT_EQ(b.layout->itemAt(i)->alignment(), Qt::Alignment());
            // A spacer or nested layout has no widget and would add a null pointer here, so the
            // comparison below also shows that the layout holds widgets and nothing else.
            items.push_back(b.layout->itemAt(i)->widget());
        }
        EXPECT_EQ(items, b.items);
        // The grid layout is not a QBoxLayout and skips this. With no stretch factors, the
        // policies and size limits above decide how the height is shared.
        if (auto* vbox = qobject_cast<QBoxLayout*>(b.layout)) {
            for (int i = 0; i < vbox->count(); ++i)
                EXPECT_EQ(vbox->stretch(i), 0);
        }
    }
    int row, column, row_span, column_span;
    ui.gridLayout->getItemPosition(ui.gridLayout->indexOf(ui.groupBox), &row, &column, &row_span, &column_span);
    // The values are row, column, row span and column span. The control panel groupBox sits in
    // column 1 and the views in groupBox_2 in column 0, each over two rows, so the views are to
    // the left of the panel in a left-to-right layout.
    EXPECT_EQ(std::vector<int>({row, column, row_span, column_span}), std::vector<int>({0, 1, 2, 1}));
    ui.gridLayout->getItemPosition(ui.gridLayout->indexOf(ui.groupBox_2), &row, &column, &row_span, &column_span);
    EXPECT_EQ(std::vector<int>({row, column, row_span, column_span}), std::vector<int>({0, 0, 2, 1}));

    // Every other container places its children by rectangle.
    for (QWidget* w : {static_cast<QWidget*>(ui.groupBox_3), static_cast<QWidget*>(ui.groupBox_4),
                       ui.tab_6, ui.tab_7, ui.tab_5, ui.tab_4, ui.tab_3, ui.tab, ui.tab_2})
        EXPECT_EQ(w->layout(), nullptr) << w->objectName().toStdString();

    EXPECT_TRUE(ui.textBrowser_report->isReadOnly());
    EXPECT_EQ(ui.textBrowser_report->textInteractionFlags(),
              Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Mouse tracking makes a view receive mouse moves while no button is held; a widget gets them
    // only during a drag by default.
    for (QWidget* view : {ui.vtkWidget1, ui.vtkWidget2}) {
        EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
        EXPECT_TRUE(view->hasMouseTracking());
    }
}

// Covers the order of things inside the tabs and the menu, which the table cannot express: it
// lists objects in creation order, while pages and menu entries are shown in an order of their
// own.
TEST_F(FormOnBareWindow, TabsMenuAndCombos)
{
    QStringList folds, methods;
    for (int i = 0; i < ui.tabWidget_2->count(); ++i)
        folds << ui.tabWidget_2->tabText(i);
    for (int i = 0; i < ui.tabWidget->count(); ++i)
        methods << ui.tabWidget->tabText(i);
    EXPECT_EQ(folds, QStringList({"Fold 1", "Fold 2"}));
    EXPECT_EQ(methods, QStringList({"ISRES (NLopt)", "SBPLX (NLopt)", "COBYLA (NLopt)", "PSO", "MMC"}));
    EXPECT_EQ(ui.tabWidget_2->widget(0), ui.tab_6);
    EXPECT_EQ(ui.tabWidget_2->widget(1), ui.tab_7);
    // The page names do not follow the tab positions: tab_5 is first and tab_2 last. Code that
    // turns an index into a page has to use this order.
    const std::vector<QWidget*> pages = {ui.tab_5, ui.tab_4, ui.tab_3, ui.tab, ui.tab_2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ui.tabWidget->widget(i), pages[i]);
    EXPECT_EQ(ui.tabWidget_2->currentIndex(), 0);
    // The form opens on the SBPLX page, the one whose start button is enabled.
    EXPECT_EQ(ui.tabWidget->currentIndex(), 1);
    EXPECT_EQ(ui.tabWidget->currentWidget(), ui.tab_4);

    EXPECT_EQ(ui.menuBar->actions(), QList<QAction*>{ui.menuFile->menuAction()});
    const QList<QAction*> items = ui.menuFile->actions();
    // Five actions and a separator. The menu shows "Save shp3" before "Export OBJ ...", the
    // reverse of their order in the record.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0], ui.actionOpen_session);
    EXPECT_EQ(items[1], ui.actionSave_session);
    EXPECT_EQ(items[2], ui.actionSave_shp3);
    EXPECT_EQ(items[3], ui.actionExport_obj);
    EXPECT_TRUE(items[4]->isSeparator());
    EXPECT_EQ(items[5], ui.actionExit_application);

    EXPECT_EQ(ui.comboBox_material_model->count(), 1);
    EXPECT_EQ(ui.comboBox_material_model->currentIndex(), 0);
    EXPECT_EQ(ui.comboBox_material_model->currentText(), QString("Generalized neo-Hookean"));
    for (QComboBox* box : {ui.comboBox_sf1, ui.comboBox_sf2, ui.comboBox_sf3, ui.comboBox_sf1_2,
                           ui.comboBox_sf2_2, ui.comboBox_sf3_2}) {
        // An empty box has index -1, so the first item added later changes the index to 0 and
        // emits a signal. The slot-binding test counts on exactly that call.
        EXPECT_EQ(box->count(), 0);
        EXPECT_EQ(box->currentIndex(), -1);
    }
}

TEST_F(FormOnBareWindow, RetranslateKeepsOneMaterialItem)
{
    // Clearing first means a second pass does not duplicate the item.
    ui.retranslateUi(window.get());
    EXPECT_EQ(ui.comboBox_material_model->count(), 1);
    EXPECT_EQ(ui.comboBox_material_model->itemText(0), QString("Generalized neo-Hookean"));
    EXPECT_EQ(window->windowTitle(), QString("KORVEL v1.0"));
}

// Answers nothing, so the form's own texts stay, but notes every look-up.
class RecordingTranslator : public QTranslator {
public:
    // What one look-up asked for. has_disambiguation notes whether a disambiguation string came
    // along, which the form is expected not to use.
    struct Lookup {
        QString context, source;
        bool has_disambiguation;
    };
    std::vector<Lookup> lookups;
    // A QTranslator without a loaded file reports itself empty. This one works from code, so it
    // has to say that it is not.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int) const override
    {
        // translate() is const in QTranslator, so noting the call needs the cast. That is well
        // defined here because the tests create their translators as non-const objects.
        const_cast<RecordingTranslator*>(this)->lookups.push_back(
            {QString::fromUtf8(context), QString::fromUtf8(source), disambiguation != nullptr});
        // A null string tells Qt that there is no translation, and the source text is used. An
        // empty but non-null string would count as the answer and blank the form.
        return QString();
    }
};

TEST_F(FormOnBareWindow, EveryTextGoesThroughTranslationWithTheFormContext)
{
    RecordingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    translator.lookups.clear();  // the application's own look-ups on installing
    ui.retranslateUi(window.get());
    // Removed before the checks, so look-ups made while checking are not recorded and the
    // translator does not stay installed for the next test.
    QCoreApplication::removeTranslator(&translator);

    QSet<QString> sources;
    for (const auto& l : translator.lookups) {
        EXPECT_EQ(l.context, QString("PlicoraClass")) << l.source.toStdString();
        EXPECT_FALSE(l.has_disambiguation) << l.source.toStdString();
        sources.insert(l.source);
    }
    EXPECT_TRUE(sources.contains("KORVEL v1.0"));
    // The other direction: not just that the look-ups were proper, but that every text of the
    // table was among them. A joined list of combo items would not be a source by itself, so a
    // text with '|' is left out.
    for (const Row& r : form_table()) {
        SCOPED_TRACE(r.member);
        const QString text = QString(r.text);
        if (!text.isEmpty() && !text.contains('|')) {
            EXPECT_TRUE(sources.contains(text)) << text.toStdString();
        }
        if (auto* w = qobject_cast<QWidget*>(r.get(ui))) {
            if (!w->toolTip().isEmpty()) {
                // The widget's own tooltip is searched for and not r.tip, because the form
                // translates the HTML string as a whole while the table holds the stripped text.
                EXPECT_TRUE(sources.contains(w->toolTip()));
            }
        }
    }
}

// Answers every look-up of the form's context with a marked text, so a text
// set past the translation layer shows up unmarked.
class MarkingTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Texts of other contexts get a null answer and stay as they are. A form text requested
        // under the wrong context therefore appears unmarked and fails the test.
        if (QString::fromUtf8(context) != "PlicoraClass")
            return QString();
        return mark(QString::fromUtf8(source));
    }
    // Static, so the tests build their expected strings by the same rule: "Start" becomes
    // "[Start]".
    static QString mark(const QString& s) { return "[" + s + "]"; }
};

// Complements the look-up test: there a text could be requested and its answer dropped, while here
// the answer must arrive in the widget. The translator can be removed before reading, because the
// widgets have stored the marked texts by then.
TEST_F(FormOnBareWindow, NoTextBypassesTranslation)
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    ui.retranslateUi(window.get());
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(window->windowTitle(), MarkingTranslator::mark("KORVEL v1.0"));
    for (const Row& r : form_table()) {
        SCOPED_TRACE(r.member);
        QObject* o = r.get(ui);
        const QString text = QString(r.text);
        // Each item is marked by itself, so the joined text is split again. The empty scalar-field
        // boxes run through the loop zero times, and the index into the split list stays valid.
        if (auto* c = qobject_cast<QComboBox*>(o)) {
            for (int i = 0; i < c->count(); ++i)
                EXPECT_EQ(c->itemText(i), MarkingTranslator::mark(text.split('|')[i]));
        } else if (!text.isEmpty()) {
            EXPECT_EQ(shown_text(o), MarkingTranslator::mark(text));
        }
        if (auto* w = qobject_cast<QWidget*>(o)) {
            // Only the two ends are compared, since the table has the plain words and the marks
            // enclose the HTML.
            if (*r.tip) {
                EXPECT_TRUE(w->toolTip().startsWith('[') && w->toolTip().endsWith(']'))
                    << w->toolTip().toStdString();
            }
        }
    }
    // Back to the form's own texts once no translator is installed.
    ui.retranslateUi(window.get());
    EXPECT_EQ(ui.pushButton_start_SBPLX->text(), QString("Start"));
    EXPECT_EQ(ui.comboBox_material_model->count(), 1);
}

// Uses the order of the recorded look-ups as the order in which retranslateUi sets the texts: the
// window title, the five actions, then the widgets, and the menu title last.
TEST_F(FormOnBareWindow, TextsAreSetTitleAndActionsFirstMenuLast)
{
    RecordingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    translator.lookups.clear();
    ui.retranslateUi(window.get());
    QCoreApplication::removeTranslator(&translator);

    QStringList sources;
    for (const auto& l : translator.lookups)
        if (l.context == "PlicoraClass")
            sources << l.source;
    // Six leading texts and the menu title are the least the next checks need; below that, mid()
    // and last() would not be about separate entries.
    ASSERT_GE(sources.size(), 7);
    EXPECT_EQ(sources.mid(0, 6), QStringList({"KORVEL v1.0", "Open session ...", "Save session ...",
                                              "Exit application", "Export OBJ ...", "Save shp3"}));
    EXPECT_EQ(sources.last(), QString("File"));
    // With one single "File" in the list, the last entry is certain to be the menu's title and not
    // a repeat of an earlier text.
    EXPECT_EQ(sources.count("File"), 1);
}

// The binding ran in SetUp. A bare QMainWindow declares no slots named after form objects, so the
// binder has nothing to complain about.
TEST_F(FormOnBareWindow, BareWindowGetsNoConnectionWarnings)
{
    EXPECT_EQ(connection_warnings(), QStringList());
}

// setupUi names the window only if it has no name yet. The title shows that the rest of the set-up
// still runs for a window that was named before.
TEST(FormSetup, KeepsAnExistingObjectName)
{
    QMainWindow window;
    window.setObjectName("already_named");
    Ui::PlicoraClass ui;
    ui.setupUi(&window);
    EXPECT_EQ(window.objectName(), QString("already_named"));
    EXPECT_EQ(window.windowTitle(), QString("KORVEL v1.0"));
}

}  // namespace

// ------------------------------------------------------- slot binding

// A window with exactly the main window's 64 slots, each logging its call.
class SlotRecorder : public QMainWindow {
    Q_OBJECT
public:
    // In order of arrival and with repeats kept, so a slot bound twice would show up as two
    // entries.
    QStringList calls;

private:
    void log(const char* slot) { calls << QString(slot); }
    // Appends the argument in the form fire() predicts, for example
    // "on_comboBox_sf1_currentIndexChanged(3)".
    void log(const char* slot, int value) { calls << QString("%1(%2)").arg(slot).arg(value); }

public slots:
    // The slots are named on_<object>_<signal>, which is what binding by name looks for. Their
    // order counts too: it must equal that of bindings(), because the test on the 64 slots
    // compares the two lists entry by entry.
    void on_checkBox_symmetry_stateChanged(int state) { log("on_checkBox_symmetry_stateChanged", state); }
    // Some object names begin with another object's whole name, as checkBox_symmetry_vfi does with
    // checkBox_symmetry. The test that fires one signal at a time shows that such pairs do not get
    // mixed up.
    void on_checkBox_symmetry_vfi_stateChanged(int state) { log("on_checkBox_symmetry_vfi_stateChanged", state); }
    void on_checkBox_C_o_model_stateChanged(int state) { log("on_checkBox_C_o_model_stateChanged", state); }
    void on_checkBox_vm_stateChanged(int state) { log("on_checkBox_vm_stateChanged", state); }
    void on_checkBox_inner_stateChanged(int state) { log("on_checkBox_inner_stateChanged", state); }
    void on_checkBox_outer_stateChanged(int state) { log("on_checkBox_outer_stateChanged", state); }
    void on_checkBox_HiRes_stateChanged(int state) { log("on_checkBox_HiRes_stateChanged", state); }
    // Declared without the checked argument that clicked carries, so the log entry is the bare
    // slot name.
    void on_pushButton_load_starting_clicked() { log("on_pushButton_load_starting_clicked"); }
    void on_pushButton_load_undeformed_clicked() { log("on_pushButton_load_undeformed_clicked"); }
    void on_pushButton_reset_view_clicked() { log("on_pushButton_reset_view_clicked"); }
    void on_pushButton_section_clicked() { log("on_pushButton_section_clicked"); }
    void on_pushButton_mid_plane_clicked() { log("on_pushButton_mid_plane_clicked"); }
    void on_pushButton_axis_toggle_clicked() { log("on_pushButton_axis_toggle_clicked"); }
    void on_pushButton_rot_z_clicked() { log("on_pushButton_rot_z_clicked"); }
    void on_pushButton_rot_y_clicked() { log("on_pushButton_rot_y_clicked"); }
    void on_pushButton_rot_x_clicked() { log("on_pushButton_rot_x_clicked"); }
    void on_pushButton_set_undef_clicked() { log("on_pushButton_set_undef_clicked"); }
    void on_pushButton_start_clicked() { log("on_pushButton_start_clicked"); }
    void on_pushButton_status_clicked() { log("on_pushButton_status_clicked"); }
    void on_pushButton_clear_clicked() { log("on_pushButton_clear_clicked"); }
    void on_pushButton_active_region_view_clicked() { log("on_pushButton_active_region_view_clicked"); }
    void on_pushButton_cube_axis_toggle_clicked() { log("on_pushButton_cube_axis_toggle_clicked"); }
    void on_pushButton_stop_clicked() { log("on_pushButton_stop_clicked"); }
    void on_pushButton_curvature_clicked() { log("on_pushButton_curvature_clicked"); }
    void on_pushButton_constraint_surface_clicked() { log("on_pushButton_constraint_surface_clicked"); }
    void on_pushButton_start_PSO_clicked() { log("on_pushButton_start_PSO_clicked"); }
    void on_pushButton_stop_PSO_clicked() { log("on_pushButton_stop_PSO_clicked"); }
    void on_pushButton_start_COBYLA_clicked() { log("on_pushButton_start_COBYLA_clicked"); }
    void on_pushButton_stop_COBYLA_clicked() { log("on_pushButton_stop_COBYLA_clicked"); }
    void on_pushButton_start_SBPLX_clicked() { log("on_pushButton_start_SBPLX_clicked"); }
    void on_pushButton_stop_SBPLX_clicked() { log("on_pushButton_stop_SBPLX_clicked"); }
    void on_pushButton_start_ISRES_clicked() { log("on_pushButton_start_ISRES_clicked"); }
    void on_pushButton_stop_ISRES_clicked() { log("on_pushButton_stop_ISRES_clicked"); }
    void on_actionOpen_session_triggered() { log("on_actionOpen_session_triggered"); }
    void on_actionSave_session_triggered() { log("on_actionSave_session_triggered"); }
    void on_actionExit_application_triggered() { log("on_actionExit_application_triggered"); }
    void on_actionExport_obj_triggered() { log("on_actionExport_obj_triggered"); }
    void on_actionSave_shp3_triggered() { log("on_actionSave_shp3_triggered"); }
    void on_lineEdit_D_editingFinished() { log("on_lineEdit_D_editingFinished"); }
    void on_lineEdit_active_region_curvature_editingFinished() { log("on_lineEdit_active_region_curvature_editingFinished"); }
    void on_lineEdit_active_region_curvature_2_editingFinished() { log("on_lineEdit_active_region_curvature_2_editingFinished"); }
    void on_lineEdit_stiff_fac_editingFinished() { log("on_lineEdit_stiff_fac_editingFinished"); }
    void on_lineEdit_stiff_fac_2_editingFinished() { log("on_lineEdit_stiff_fac_2_editingFinished"); }
    void on_lineEdit_poisson_editingFinished() { log("on_lineEdit_poisson_editingFinished"); }
    void on_lineEdit_young_editingFinished() { log("on_lineEdit_young_editingFinished"); }
    void on_lineEdit_VMscale_editingFinished() { log("on_lineEdit_VMscale_editingFinished"); }
    void on_lineEdit_gdim_editingFinished() { log("on_lineEdit_gdim_editingFinished"); }
    void on_lineEdit_Lmax_editingFinished() { log("on_lineEdit_Lmax_editingFinished"); }
    void on_lineEdit_gLmax_editingFinished() { log("on_lineEdit_gLmax_editingFinished"); }
    void on_lineEdit_gamma1_editingFinished() { log("on_lineEdit_gamma1_editingFinished"); }
    void on_lineEdit_gamma2_editingFinished() { log("on_lineEdit_gamma2_editingFinished"); }
    void on_lineEdit_gamma3_editingFinished() { log("on_lineEdit_gamma3_editingFinished"); }
    void on_lineEdit_gamma1_2_editingFinished() { log("on_lineEdit_gamma1_2_editingFinished"); }
    void on_lineEdit_gamma2_2_editingFinished() { log("on_lineEdit_gamma2_2_editingFinished"); }
    void on_lineEdit_gamma3_2_editingFinished() { log("on_lineEdit_gamma3_2_editingFinished"); }
    void on_lineEdit_mp_cutoff_editingFinished() { log("on_lineEdit_mp_cutoff_editingFinished"); }
    void on_lineEdit_mp_cutoff_2_editingFinished() { log("on_lineEdit_mp_cutoff_2_editingFinished"); }
    void on_lineEdit_opt_plot_frequency_editingFinished() { log("on_lineEdit_opt_plot_frequency_editingFinished"); }
    // The int parameter ties the slot to the signal that carries the new index, which is then
    // logged with the name.
    void on_comboBox_sf1_currentIndexChanged(int val) { log("on_comboBox_sf1_currentIndexChanged", val); }
    void on_comboBox_sf2_currentIndexChanged(int val) { log("on_comboBox_sf2_currentIndexChanged", val); }
    void on_comboBox_sf3_currentIndexChanged(int val) { log("on_comboBox_sf3_currentIndexChanged", val); }
    void on_comboBox_sf1_2_currentIndexChanged(int val) { log("on_comboBox_sf1_2_currentIndexChanged", val); }
    void on_comboBox_sf2_2_currentIndexChanged(int val) { log("on_comboBox_sf2_2_currentIndexChanged", val); }
    void on_comboBox_sf3_2_currentIndexChanged(int val) { log("on_comboBox_sf3_2_currentIndexChanged", val); }
};

// Notes the file drops that reach the window itself.
class DropRecorder : public QMainWindow {
    Q_OBJECT
public:
    QStringList dropped;

protected:
    // Offers without URLs are left unaccepted, so a drag of bare text is turned away at this
    // point.
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData()->hasUrls())
            e->acceptProposedAction();
    }
    // One event may carry several files, and each adds an entry. toLocalFile() turns the URL back
    // into a path, which is the form the test compares.
    void dropEvent(QDropEvent* e) override
    {
        for (const QUrl& url : e->mimeData()->urls())
            dropped << url.toLocalFile();
        e->acceptProposedAction();
    }
};

// One slot too many: its object does not exist, so binding must complain.
class MisnamedSlotWindow : public QMainWindow {
    Q_OBJECT
public slots:
    // The start button on the MMC page is called pushButton_start, so no object fits this name.
    // The body is empty because nothing can call it through the form.
    void on_pushButton_start_MMC_clicked() {}
};

namespace {

// The 64 bindings: object, signal, slot.
struct Binding {
    const char* object;
    const char* signal;  // "stateChanged", "clicked", "triggered", "editingFinished", "currentIndexChanged"
};

// The expected bindings: 7 check boxes, 26 buttons, 5 actions, 20 line edits and 6 combo boxes, 64
// in all. The order repeats the slot declarations in SlotRecorder, so a new slot is added at the
// same place in both.
const std::vector<Binding>& bindings()
{
    static const std::vector<Binding> list = [] {
        std::vector<Binding> b;
        for (const char* n : {"checkBox_symmetry", "checkBox_symmetry_vfi", "checkBox_C_o_model", "checkBox_vm",
                              "checkBox_inner", "checkBox_outer", "checkBox_HiRes"})
            b.push_back({n, "stateChanged"});
        for (const char* n :
             {"pushButton_load_starting", "pushButton_load_undeformed", "pushButton_reset_view",
              "pushButton_section", "pushButton_mid_plane", "pushButton_axis_toggle", "pushButton_rot_z",
              "pushButton_rot_y", "pushButton_rot_x", "pushButton_set_undef", "pushButton_start",
              "pushButton_status", "pushButton_clear", "pushButton_active_region_view",
              "pushButton_cube_axis_toggle", "pushButton_stop", "pushButton_curvature",
              "pushButton_constraint_surface", "pushButton_start_PSO", "pushButton_stop_PSO",
              "pushButton_start_COBYLA", "pushButton_stop_COBYLA", "pushButton_start_SBPLX",
              "pushButton_stop_SBPLX", "pushButton_start_ISRES", "pushButton_stop_ISRES"})
            b.push_back({n, "clicked"});
        for (const char* n : {"actionOpen_session", "actionSave_session", "actionExit_application",
                              "actionExport_obj", "actionSave_shp3"})
            b.push_back({n, "triggered"});
        for (const char* n :
             {"lineEdit_D", "lineEdit_active_region_curvature", "lineEdit_active_region_curvature_2",
              "lineEdit_stiff_fac", "lineEdit_stiff_fac_2", "lineEdit_poisson", "lineEdit_young",
              "lineEdit_VMscale", "lineEdit_gdim", "lineEdit_Lmax", "lineEdit_gLmax", "lineEdit_gamma1",
              "lineEdit_gamma2", "lineEdit_gamma3", "lineEdit_gamma1_2", "lineEdit_gamma2_2",
              "lineEdit_gamma3_2", "lineEdit_mp_cutoff", "lineEdit_mp_cutoff_2",
              "lineEdit_opt_plot_frequency"})
            b.push_back({n, "editingFinished"});
        for (const char* n : {"comboBox_sf1", "comboBox_sf2", "comboBox_sf3", "comboBox_sf1_2",
                              "comboBox_sf2_2", "comboBox_sf3_2"})
            b.push_back({n, "currentIndexChanged"});
        return b;
    }();
    return list;
}

// Fires the object's signal the way a user would where the widget allows it,
// and returns the calls the firing must produce.
QStringList fire(QObject* o, const QString& signal)
{
    // Both placeholders are filled in one call: "checkBox_vm" and "stateChanged" give
    // "on_checkBox_vm_stateChanged".
    const QString slot = QString("on_%1_%2").arg(o->objectName(), signal);
    if (auto* box = qobject_cast<QCheckBox*>(o)) {
        // The target state is worked out before the click, because afterwards isChecked() already
        // gives the new one. A box that starts checked, such as checkBox_vm, is expected to report
        // Unchecked.
        const bool now = !box->isChecked();
        if (box->isEnabled())
            box->click();
        else
            box->setChecked(now);  // a disabled box still reports a programmatic change
        return {QString("%1(%2)").arg(slot).arg(now ? int(Qt::Checked) : int(Qt::Unchecked))};
    }
    if (auto* button = qobject_cast<QPushButton*>(o)) {
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QMetaObject::invokeMethod(button, "clicked");  // the binding exists all the same
        return {slot};
    }
    if (auto* action = qobject_cast<QAction*>(o)) {
        action->trigger();
        return {slot};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(o)) {
        // Return makes a line edit emit editingFinished without changing its text. The window is
        // not shown in the tests that use this, so no loss of focus emits it a second time.
        QTest::keyClick(edit, Qt::Key_Return);
        return {slot};
    }
    if (auto* combo = qobject_cast<QComboBox*>(o)) {
        // Emits only if item 3 exists and is not current already. The caller has to fill the box
        // first; with five items and index 0 the change is certain.
        combo->setCurrentIndex(3);
        return {QString("%1(3)").arg(slot)};
    }
    // A binding to a kind of object not handled above fails the test instead of passing without
    // having fired anything.
    ADD_FAILURE() << "no way to fire " << o->objectName().toStdString();
    return {};
}

class SlotBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before setupUi, which does the binding, so that complaints about this window are
        // what the tests read afterwards.
        g_messages.clear();
        ui.setupUi(&window);
    }
    SlotRecorder window;
    Ui::PlicoraClass ui;
};

TEST_F(SlotBinding, RecorderHasExactlyTheSixtyFourSlots)
{
    QStringList declared;
    // Counting from methodOffset() leaves out the slots inherited from QMainWindow, and the filter
    // on the method type leaves out anything that is not a slot. What remains is in declaration
    // order.
    const QMetaObject* mo = window.metaObject();
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        if (mo->method(i).methodType() == QMetaMethod::Slot)
            declared << QString(mo->method(i).name());
    QStringList expected;
    for (const Binding& b : bindings())
        expected << QString("on_%1_%2").arg(b.object, b.signal);
    EXPECT_EQ(declared, expected);
}

// Building the form checks boxes, fills in texts and adds the material item, and each of these
// emits signals. That no slot ran shows that the slots are connected after the initial values are
// in place.
TEST_F(SlotBinding, BuildingTheFormRunsNoSlotAndWarnsOfNothing)
{
    EXPECT_EQ(window.calls, QStringList());
    EXPECT_EQ(connection_warnings(), QStringList());
}

TEST_F(SlotBinding, EachSignalRunsExactlyItsSlot)
{
    // The scalar-field boxes are filled the way a shape import fills them;
    // that first item is itself a change of index.
    for (QComboBox* box : {ui.comboBox_sf1, ui.comboBox_sf2, ui.comboBox_sf3, ui.comboBox_sf1_2,
                           ui.comboBox_sf2_2, ui.comboBox_sf3_2}) {
        window.calls.clear();
        // Five items, so that index 3, which fire() selects later, exists. The index goes from -1
        // to 0 with the first item, and the remaining ones do not change it: one call in all.
        box->addItems({"none", "x", "y", "z", "twist"});
        EXPECT_EQ(window.calls, QStringList(QString("on_%1_currentIndexChanged(0)").arg(box->objectName())));
    }
    for (const Binding& b : bindings()) {
        SCOPED_TRACE(b.object);
        QObject* o = window.findChild<QObject*>(b.object);
        ASSERT_NE(o, nullptr);
        window.calls.clear();
        const QStringList expected = fire(o, b.signal);
        // Compares the whole log, so a missing call, a doubled connection and a second slot
        // reacting to the same signal all fail.
        EXPECT_EQ(window.calls, expected);
    }
    EXPECT_EQ(connection_warnings(), QStringList());
}

TEST_F(SlotBinding, UnboundWidgetsRunNothing)
{
    std::vector<QObject*> quiet = {ui.checkBox_fold1active, ui.checkBox_fold1active_2};
    for (QLineEdit* e : window.findChildren<QLineEdit*>())
        if (e->parent() == ui.tab_5 || e->parent() == ui.tab_4 || e->parent() == ui.tab_3 ||
            e->parent() == ui.tab || e->parent() == ui.tab_2)
            quiet.push_back(e);
    // The two fold check boxes and the 30 fields of the method pages: 6 for ISRES, 5 each for
    // SBPLX, COBYLA and MMC, and 9 for PSO. Without the count, a change of parent could empty the
    // list and the test would pass with nothing tried.
    ASSERT_EQ(quiet.size(), 32u);
    for (QObject* o : quiet) {
        SCOPED_TRACE(o->objectName().toStdString());
        // Set from code and not clicked, because these two boxes are disabled and would ignore a
        // click.
        if (auto* box = qobject_cast<QCheckBox*>(o))
            box->setChecked(!box->isChecked());
        if (auto* e = qobject_cast<QLineEdit*>(o))
            QTest::keyClick(e, Qt::Key_Return);
    }
    // The box has a single item, so a second one is needed before its index can change at all.
    ui.comboBox_material_model->addItem("another");
    ui.comboBox_material_model->setCurrentIndex(1);
    ui.tabWidget->setCurrentIndex(3);
    ui.tabWidget_2->setCurrentIndex(1);
    EXPECT_EQ(window.calls, QStringList());
}

// The window is really shown and each page brought to the front first. Otherwise a click could be
// lost because the button is hidden, and the test would pass for the wrong reason.
TEST_F(SlotBinding, DisabledStartButtonsIgnoreClicks)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Page {
        QWidget* page;
        QPushButton* start;
    };
    const std::vector<Page> pages = {{ui.tab_5, ui.pushButton_start_ISRES},
                                     {ui.tab_3, ui.pushButton_start_COBYLA},
                                     {ui.tab, ui.pushButton_start_PSO},
                                     {ui.tab_2, ui.pushButton_start}};
    for (const Page& p : pages) {
        SCOPED_TRACE(p.start->objectName().toStdString());
        ui.tabWidget->setCurrentWidget(p.page);
        QApplication::processEvents();
        ASSERT_TRUE(p.start->isVisible());
        window.calls.clear();
        // Three ways to press a button: a mouse event, click() and animateClick(). The last one
        // releases through a timer, so the wait gives a late signal the time to arrive before the
        // log is read.
        QTest::mouseClick(p.start, Qt::LeftButton);
        p.start->click();
        p.start->animateClick(0);
        QTest::qWait(20);
        EXPECT_EQ(window.calls, QStringList());
    }
    // The same click on the one enabled start button is heard.
    ui.tabWidget->setCurrentWidget(ui.tab_4);
    QApplication::processEvents();
    window.calls.clear();
    QTest::mouseClick(ui.pushButton_start_SBPLX, Qt::LeftButton);
    EXPECT_EQ(window.calls, QStringList("on_pushButton_start_SBPLX_clicked"));
}

TEST(SlotBindingWarnings, AnUnmatchedSlotIsReported)
{
    // Guards the warning check above: the handler does see the binder's complaint.
    g_messages.clear();
    MisnamedSlotWindow window;
    Ui::PlicoraClass ui;
    // Silences the console for the one warning provoked here. It is still recorded, which is what
    // the test checks, and forwarding resumes straight after.
    g_forward_messages = false;
    ui.setupUi(&window);
    g_forward_messages = true;
    ASSERT_EQ(connection_warnings().size(), 1);
    EXPECT_TRUE(connection_warnings()[0].contains("No matching signal for on_pushButton_start_MMC_clicked"));
}

// ------------------------------------------------------- shown form

TEST(ShownForm, FileDroppedAnywhereReachesTheWindow)
{
    // Only the window handles drops, so each target has to let the event through to it. The
    // targets include widgets that take drops by themselves in Qt, such as the line edits.
    DropRecorder window;
    Ui::PlicoraClass ui;
    ui.setupUi(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<QWidget*> targets = {ui.vtkWidget1, ui.vtkWidget2, ui.groupBox_3, ui.textBrowser_report,
                                     ui.comboBox_sf1, ui.comboBox_material_model, ui.label_9, ui.tab_4,
                                     ui.pushButton_start_SBPLX};
    // Every field too: a file manager's drag carries the path as text as
    // well, which a field must not take as typing.
    const QList<QLineEdit*> fields = window.findChildren<QLineEdit*>();
    // The same 50 as in the class counts; a mismatch means that some field would go untested.
    ASSERT_EQ(fields.size(), 50);
    targets.insert(targets.end(), fields.begin(), fields.end());
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->objectName().toStdString());
        const QString text_before = shown_text(target);
        // Each target gets the drag twice: with the URL alone, and with the path added as text,
        // which an editable field could insert.
        for (bool with_text : {false, true}) {
            window.dropped.clear();
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile("/tmp/shape.shp3")});
            if (with_text)
                mime.setText("/tmp/shape.shp3");
            // The centre in the target's own coordinates, which is what a drag event sent to that
            // widget carries.
            const QPoint at = target->rect().center();
            // The three events follow the course of a real drag: an accepted enter, a move and
            // then the drop. The mime data lives on the stack, which is enough because sendEvent
            // returns after the event has been handled.
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            EXPECT_TRUE(enter.isAccepted());
            QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            // Exactly one path must have arrived: an empty list means the target swallowed the
            // drop, and two entries that it was delivered twice.
            EXPECT_EQ(window.dropped, QStringList("/tmp/shape.shp3")) << "with text " << with_text;
            EXPECT_EQ(shown_text(target), text_before);
        }
    }
}

// Judges the form by its pixels on the screen, which needs the GL view to be composed into the
// window, and then resizes the window to see where the extra room goes.
TEST(ShownForm, ScreenshotIsNotBlank)
{
    QMainWindow window;
    Ui::PlicoraClass ui;
    ui.setupUi(&window);
    // A plain scene in the upper view shows the GL path works under the
    // default surface format.
    vtkNew<vtkRenderer> renderer;
    // Half grey on each channel is 127.5 of 255, so a pixel of about 128 is expected; the check
    // near the end allows 3 either way.
    renderer->SetBackground(0.5, 0.5, 0.5);
    ui.vtkWidget1->renderWindow()->AddRenderer(renderer);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first wait lets the initial paint finish. Then the scene is rendered, update() schedules
    // a repaint, and the second wait lets that repaint reach the screen before the grab.
    QTest::qWait(300);
    ui.vtkWidget1->renderWindow()->Render();
    ui.vtkWidget1->update();
    QTest::qWait(300);

    QScreen* screen = window.screen();
    ASSERT_NE(screen, nullptr);
    // Taken from the screen and not rendered from the widgets, so it has what the GL view actually
    // displays. The fixed format makes equal colours equal values for the count below.
    const QImage shot = screen->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    const QString path = QCoreApplication::applicationDirPath() + "/test_gui_form_screenshot.png";
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    // Equal sizes mean one image pixel per widget unit, which the look-up of the centre pixel
    // relies on. A screen with a scale factor would fail here.
    EXPECT_EQ(shot.size(), window.size());

    std::map<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[shot.pixel(x, y)];
    int most = 0;
    for (const auto& c : counts)
        most = std::max(most, c.second);
    // Two guards against a blank shot: more than 16 colours, and none of them on 80 percent of the
    // area. At 1224 by 783 there are 958392 pixels, so the commonest colour may cover at most
    // 766713 of them.
    EXPECT_GT(counts.size(), 16u) << "too few colours";
    EXPECT_LT(double(most) / (shot.width() * shot.height()), 0.8) << "one colour covers the shot";

    // The centre of the upper view shows the scene's grey background.
    const QPoint centre = ui.vtkWidget1->mapTo(&window, ui.vtkWidget1->rect().center());
    // The centre was mapped to window coordinates, and these are image coordinates as well because
    // the sizes were found equal.
    const QColor c = shot.pixelColor(centre);
    EXPECT_NEAR(c.red(), 128, 3);
    EXPECT_NEAR(c.green(), 128, 3);
    EXPECT_NEAR(c.blue(), 128, 3);

    // Extra room goes to the views and the report box; the panel keeps its width
    // and the three upper sections their heights.
    const int panel_width = ui.groupBox->width();
    const int report_height = ui.groupBox_5->height();
    // Measured before the resize, since the panel width and the report height come out of the
    // layout and are not fixed numbers in the form.
    const int view_width = ui.groupBox_2->width();
    window.resize(1600, 1000);
    // The new size takes effect through events, so they have to be processed before any geometry
    // is read.
    QTest::qWait(100);
    QApplication::processEvents();
    EXPECT_EQ(ui.groupBox->width(), panel_width);
    EXPECT_GT(ui.groupBox_2->width(), view_width);
    EXPECT_GT(ui.groupBox_5->height(), report_height);
    // These three heights are exact numbers because their minimum and maximum are equal; the extra
    // height goes to the report box below them.
    EXPECT_EQ(ui.groupBox_3->height(), 200);
    EXPECT_EQ(ui.groupBox_4->height(), 170);
    EXPECT_EQ(ui.tabWidget->height(), 100);
}

}  // namespace

int main(int argc, char** argv)
{
    // Before the application exists, as the program's own main does.
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication app(argc, argv);
    // Installed after the application is built, so its start-up messages are not recorded, and
    // before any test runs. The handler it replaces is kept so that record_message can pass
    // messages on to it.
    g_previous_handler = qInstallMessageHandler(record_message);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_gui_form.moc"
