/*
 * Builds the main window's form and fills in its texts. setupUi creates the widgets in two
 * columns, the 3-D scene and energy plot on the left and the parameter panel on the right, then
 * calls retranslateUi, chooses the open tabs and last binds slots by object name. retranslateUi
 * holds the visible wording and also the starting numbers of the parameter fields, so a new field
 * usually means a change in both. Qt's parent tree owns the widgets and the members are plain
 * pointers into it. Object names and the order of the closing steps carry meaning.
 */
#include "ui_plicora.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QCursor>
#include <QtGui/QIcon>

// This macro and its closing partner expand to nothing in an ordinary Qt build and to a namespace
// in a Qt configured with one. The definitions must lie in the same namespace as the class
// declaration, or they would belong to another class.
QT_BEGIN_NAMESPACE

void Ui_PlicoraClass::setupUi(QMainWindow *PlicoraClass)
{
    // A window that was named before the call keeps its name; the default goes to an unnamed one.
    if (PlicoraClass->objectName().isEmpty())
        PlicoraClass->setObjectName(QString::fromUtf8("PlicoraClass"));
    // A starting size, not a limit. The widths just fit: the views need 571 plus two margins of
    // 11, which is 593, and the panel needs 600. With the column spacing of 6 and the outer
    // margins of 11 on both sides that makes 1221 of the 1224 pixels, before any frame width the
    // style adds.
    PlicoraClass->resize(1224, 783);
    // Lets the window receive drags that its children do not take themselves. The loop over the
    // line edits near the end depends on this, since it hands their drops up to the window.
    PlicoraClass->setAcceptDrops(true);
    QIcon icon;
    // The leading ":/" makes this a path into the resources compiled into the program, not onto
    // the disk, so the picture has to be listed in a resource file. If it is absent the icon
    // simply has no image.
    icon.addFile(QString::fromUtf8(":/Plicora/Resources/winicon.PNG"), QSize(), QIcon::Normal, QIcon::Off);
    PlicoraClass->setWindowIcon(icon);
    // The actions are children of the window, and the menu lists them later without owning them,
    // so the same action could also be placed on the toolbar. Their names are set here because the
    // slot binding at the end looks them up by name.
    actionOpen_session = new QAction(PlicoraClass);
    actionOpen_session->setObjectName(QString::fromUtf8("actionOpen_session"));
    actionSave_session = new QAction(PlicoraClass);
    actionSave_session->setObjectName(QString::fromUtf8("actionSave_session"));
    actionExit_application = new QAction(PlicoraClass);
    actionExit_application->setObjectName(QString::fromUtf8("actionExit_application"));
    actionExport_obj = new QAction(PlicoraClass);
    actionExport_obj->setObjectName(QString::fromUtf8("actionExport_obj"));
    actionSave_shp3 = new QAction(PlicoraClass);
    actionSave_shp3->setObjectName(QString::fromUtf8("actionSave_shp3"));
    // Parent of both columns. The search for line edits near the end starts from this widget, so a
    // field placed outside it would go on accepting drops.
    centralWidget = new QWidget(PlicoraClass);
    centralWidget->setObjectName(QString::fromUtf8("centralWidget"));
    gridLayout = new QGridLayout(centralWidget);
    // Spacing and margins are fixed in pixels instead of being left to the style. The size sums
    // for the window and its columns rest on these values of 6 and 11, which the other layouts
    // repeat.
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
    // The right-hand panel is built first although it goes into the second grid column. No
    // setTabOrder call follows, so the Tab key visits the controls in the order in which they are
    // created, whatever their place on the screen.
    groupBox = new QGroupBox(centralWidget);
    groupBox->setObjectName(QString::fromUtf8("groupBox"));
    // Fixed in the horizontal direction: the panel keeps its width when the window grows, and the
    // extra width goes to the view column, whose widgets ask for more room.
    QSizePolicy sizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    sizePolicy.setHorizontalStretch(0);
    sizePolicy.setVerticalStretch(0);
    // setSizePolicy replaces the whole policy, so the height-for-width flag the widget already had
    // is copied in first. The same pair of steps recurs wherever a policy is set below.
    sizePolicy.setHeightForWidth(groupBox->sizePolicy().hasHeightForWidth());
    groupBox->setSizePolicy(sizePolicy);
    // The sections inside place their controls by fixed coordinates, so the panel cannot be
    // narrower than they need. Two margins of 11 leave 578 of the 600 pixels, and the control that
    // reaches furthest right ends at 480 + 91 = 571.
    groupBox->setMinimumSize(QSize(600, 0));
    // Stacks the four sections of the panel. The first three have fixed heights, so 200 + 170 +
    // 100 plus three gaps of 6 and two margins of 11 use up 510 pixels before the report box gets
    // any.
    verticalLayout_2 = new QVBoxLayout(groupBox);
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));

    // Shell geometry, visualization and constraints.
    groupBox_3 = new QGroupBox(groupBox);
    groupBox_3->setObjectName(QString::fromUtf8("groupBox_3"));
    // This group box has no layout, so its children do not contribute to its size. Equal minimum
    // and maximum heights reserve the room for them; a control placed below y = 200 would be cut
    // off.
    groupBox_3->setMinimumSize(QSize(0, 200));
    // 16777215 is Qt's QWIDGETSIZE_MAX, meaning no limit on the width; the height alone is capped.
    groupBox_3->setMaximumSize(QSize(16777215, 200));
    // Labels and fields are tied together by position and nothing else: this one and lineEdit_Lmax
    // both start at y = 90. Move them as a pair. A text wider than the 101 pixels, for example a
    // translated one, is clipped because the label does not wrap.
    label = new QLabel(groupBox_3);
    label->setObjectName(QString::fromUtf8("label"));
    label->setGeometry(QRect(10, 90, 101, 21));
    // Its companion for the starting surface is created much further down but sits directly
    // beneath this button, at y = 57.
    pushButton_load_undeformed = new QPushButton(groupBox_3);
    pushButton_load_undeformed->setObjectName(QString::fromUtf8("pushButton_load_undeformed"));
    pushButton_load_undeformed->setGeometry(QRect(10, 27, 211, 31));
    // The view buttons form a grid of three columns, at x = 270, 370 and 470, and four rows, at y
    // = 20, 50, 80 and 110. At 93 by 28 pixels they leave gaps of 7 and 2. They are not created in
    // grid order: this first one goes into the bottom row of the middle column. The twelve buttons
    // fill all twelve cells, so another one needs new space.
    pushButton_reset_view = new QPushButton(groupBox_3);
    pushButton_reset_view->setObjectName(QString::fromUtf8("pushButton_reset_view"));
    pushButton_reset_view->setGeometry(QRect(370, 110, 93, 28));
    pushButton_mid_plane = new QPushButton(groupBox_3);
    pushButton_mid_plane->setObjectName(QString::fromUtf8("pushButton_mid_plane"));
    pushButton_mid_plane->setGeometry(QRect(270, 20, 93, 28));
    pushButton_section = new QPushButton(groupBox_3);
    pushButton_section->setObjectName(QString::fromUtf8("pushButton_section"));
    pushButton_section->setGeometry(QRect(270, 50, 93, 28));
    // This button and the Ruler button are not made checkable, so they do not show whether the
    // axes are on. That state lives in the window, where show_axes and show_cube_axes both start
    // as false.
    pushButton_axis_toggle = new QPushButton(groupBox_3);
    pushButton_axis_toggle->setObjectName(QString::fromUtf8("pushButton_axis_toggle"));
    pushButton_axis_toggle->setGeometry(QRect(370, 80, 93, 28));
    // The rotation buttons run z, y, x from top to bottom, at y = 20, 50 and 80. Matching them by
    // position with a list in the order x, y, z would exchange the outer two.
    pushButton_rot_z = new QPushButton(groupBox_3);
    pushButton_rot_z->setObjectName(QString::fromUtf8("pushButton_rot_z"));
    pushButton_rot_z->setGeometry(QRect(470, 20, 93, 28));
    pushButton_rot_y = new QPushButton(groupBox_3);
    pushButton_rot_y->setObjectName(QString::fromUtf8("pushButton_rot_y"));
    pushButton_rot_y->setGeometry(QRect(470, 50, 93, 28));
    pushButton_rot_x = new QPushButton(groupBox_3);
    pushButton_rot_x->setObjectName(QString::fromUtf8("pushButton_rot_x"));
    pushButton_rot_x->setGeometry(QRect(470, 80, 93, 28));
    // The number in a label's name says nothing about its place or its partner. To find the field
    // it describes, compare the rectangles, here y = 167 for both, or read its text in
    // retranslateUi.
    label_16 = new QLabel(groupBox_3);
    label_16->setObjectName(QString::fromUtf8("label_16"));
    label_16->setGeometry(QRect(10, 167, 121, 31));
    // Like the other line edits of the form it gets no validator, so it accepts free text; whether
    // that text is a number is decided by the code that reads it.
    lineEdit_VMscale = new QLineEdit(groupBox_3);
    lineEdit_VMscale->setObjectName(QString::fromUtf8("lineEdit_VMscale"));
    lineEdit_VMscale->setGeometry(QRect(140, 167, 41, 21));
    // AlignRight and AlignTrailing are two names for the same Qt flag, so naming both adds nothing
    // to the value. The effect is that digits end at the right edge of the field, next to a unit
    // label where there is one.
    lineEdit_VMscale->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    pushButton_cube_axis_toggle = new QPushButton(groupBox_3);
    pushButton_cube_axis_toggle->setObjectName(QString::fromUtf8("pushButton_cube_axis_toggle"));
    pushButton_cube_axis_toggle->setGeometry(QRect(370, 20, 93, 28));
    label_12 = new QLabel(groupBox_3);
    label_12->setObjectName(QString::fromUtf8("label_12"));
    label_12->setGeometry(QRect(10, 137, 151, 31));
    // Label and field have different heights and are aligned by their centres: the label's is 137
    // + 31 / 2 = 152.5 and the field's 142 + 22 / 2 = 153. Changing one height means shifting that
    // widget's y as well.
    lineEdit_gLmax = new QLineEdit(groupBox_3);
    lineEdit_gLmax->setObjectName(QString::fromUtf8("lineEdit_gLmax"));
    lineEdit_gLmax->setGeometry(QRect(140, 142, 41, 22));
    lineEdit_gLmax->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    pushButton_curvature = new QPushButton(groupBox_3);
    pushButton_curvature->setObjectName(QString::fromUtf8("pushButton_curvature"));
    pushButton_curvature->setGeometry(QRect(270, 80, 93, 28));
    pushButton_constraint_surface = new QPushButton(groupBox_3);
    pushButton_constraint_surface->setObjectName(QString::fromUtf8("pushButton_constraint_surface"));
    pushButton_constraint_surface->setGeometry(QRect(270, 110, 93, 28));
    // The unit for lineEdit_VMscale, whose right edge is at 140 + 41 = 181. It is plain text:
    // changing the wording converts nothing, and the number keeps its meaning.
    label_21 = new QLabel(groupBox_3);
    label_21->setObjectName(QString::fromUtf8("label_21"));
    label_21->setGeometry(QRect(180, 170, 51, 16));
    // The three boxes start checked, and the constructor sets intersection_test_vm,
    // intersection_test_inner and intersection_test_outer to true on its own. Because the slots
    // are not bound yet, this setChecked call does not carry the state over to the window.
    checkBox_vm = new QCheckBox(groupBox_3);
    checkBox_vm->setObjectName(QString::fromUtf8("checkBox_vm"));
    checkBox_vm->setGeometry(QRect(270, 140, 51, 20));
    checkBox_vm->setChecked(true);
    checkBox_inner = new QCheckBox(groupBox_3);
    checkBox_inner->setObjectName(QString::fromUtf8("checkBox_inner"));
    checkBox_inner->setGeometry(QRect(270, 160, 51, 20));
    checkBox_inner->setChecked(true);
    checkBox_outer = new QCheckBox(groupBox_3);
    checkBox_outer->setObjectName(QString::fromUtf8("checkBox_outer"));
    checkBox_outer->setGeometry(QRect(270, 180, 61, 20));
    checkBox_outer->setChecked(true);
    // Matches show_hi_resolution, which the constructor also starts as true. The two are set
    // separately and would disagree if one default were changed alone.
    checkBox_HiRes = new QCheckBox(groupBox_3);
    checkBox_HiRes->setObjectName(QString::fromUtf8("checkBox_HiRes"));
    checkBox_HiRes->setGeometry(QRect(480, 170, 91, 20));
    checkBox_HiRes->setChecked(true);
    pushButton_load_starting = new QPushButton(groupBox_3);
    pushButton_load_starting->setObjectName(QString::fromUtf8("pushButton_load_starting"));
    pushButton_load_starting->setGeometry(QRect(10, 57, 211, 31));
    // The step counts function calls between plot updates, as its tooltip says. Its starting text
    // is 20, and the constructor gives fitting_plot_step the same 20 without reading the field.
    lineEdit_opt_plot_frequency = new QLineEdit(groupBox_3);
    lineEdit_opt_plot_frequency->setObjectName(QString::fromUtf8("lineEdit_opt_plot_frequency"));
    lineEdit_opt_plot_frequency->setGeometry(QRect(533, 144, 31, 22));
    lineEdit_opt_plot_frequency->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_48 = new QLabel(groupBox_3);
    label_48->setObjectName(QString::fromUtf8("label_48"));
    label_48->setGeometry(QRect(480, 140, 51, 31));
    // Completes the row begun by the first label of this section. The three number fields for
    // Lmax, gdim and gLmax stand at y = 90, 115 and 142 and share the right edge x = 181, although
    // their widths differ.
    lineEdit_Lmax = new QLineEdit(groupBox_3);
    lineEdit_Lmax->setObjectName(QString::fromUtf8("lineEdit_Lmax"));
    lineEdit_Lmax->setGeometry(QRect(140, 90, 41, 22));
    lineEdit_Lmax->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    lineEdit_gdim = new QLineEdit(groupBox_3);
    lineEdit_gdim->setObjectName(QString::fromUtf8("lineEdit_gdim"));
    lineEdit_gdim->setGeometry(QRect(150, 115, 31, 22));
    lineEdit_gdim->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_49 = new QLabel(groupBox_3);
    label_49->setObjectName(QString::fromUtf8("label_49"));
    label_49->setGeometry(QRect(10, 116, 121, 21));
    // Has no setChecked call, so it starts cleared. That goes with the constructor, which passes
    // the symmetry masks of all three coordinates to set_all_free.
    checkBox_symmetry = new QCheckBox(groupBox_3);
    checkBox_symmetry->setObjectName(QString::fromUtf8("checkBox_symmetry"));
    checkBox_symmetry->setGeometry(QRect(340, 135, 121, 31));
    // Fills the last free cell of the middle column, between the Ruler and Axis buttons, although
    // it is created after both of them.
    pushButton_active_region_view = new QPushButton(groupBox_3);
    pushButton_active_region_view->setObjectName(QString::fromUtf8("pushButton_active_region_view"));
    pushButton_active_region_view->setGeometry(QRect(370, 50, 93, 28));
    pushButton_set_undef = new QPushButton(groupBox_3);
    pushButton_set_undef->setObjectName(QString::fromUtf8("pushButton_set_undef"));
    pushButton_set_undef->setGeometry(QRect(470, 110, 93, 28));
    // Starts checked. By its tooltip this means that the undeformed surface determines the
    // preferred curvature, so replacing that surface matters to a simulation until the user clears
    // the box.
    checkBox_C_o_model = new QCheckBox(groupBox_3);
    checkBox_C_o_model->setObjectName(QString::fromUtf8("checkBox_C_o_model"));
    checkBox_C_o_model->setGeometry(QRect(340, 180, 111, 20));
    checkBox_C_o_model->setChecked(true);
    // Starts cleared and disabled, so a click cannot turn it on. Making the option available takes
    // a setEnabled(true) call, which neither method of this form makes.
    checkBox_symmetry_vfi = new QCheckBox(groupBox_3);
    checkBox_symmetry_vfi->setObjectName(QString::fromUtf8("checkBox_symmetry_vfi"));
    checkBox_symmetry_vfi->setEnabled(false);
    checkBox_symmetry_vfi->setGeometry(QRect(340, 155, 121, 31));

    // The place of a section in the panel follows the order of the addWidget calls on
    // verticalLayout_2, not the order in which the group boxes are created.
    verticalLayout_2->addWidget(groupBox_3);

    // Tissue properties, with the two fold pages.
    groupBox_4 = new QGroupBox(groupBox);
    groupBox_4->setObjectName(QString::fromUtf8("groupBox_4"));
    // Pinned to one height for the same reason as the section above: its controls are placed by
    // hand and no layout reports the room they take.
    groupBox_4->setMinimumSize(QSize(0, 170));
    groupBox_4->setMaximumSize(QSize(16777215, 170));
    label_5 = new QLabel(groupBox_4);
    label_5->setObjectName(QString::fromUtf8("label_5"));
    label_5->setGeometry(QRect(30, 22, 61, 16));
    // Stays empty until retranslateUi inserts its entry. The first item added to an empty combo
    // box becomes the current one, so no index has to be chosen here.
    comboBox_material_model = new QComboBox(groupBox_4);
    comboBox_material_model->setObjectName(QString::fromUtf8("comboBox_material_model"));
    comboBox_material_model->setGeometry(QRect(30, 40, 171, 22));
    // The three material fields stand in rows at y = 80, 100 and 120 and share the right edge x =
    // 181: the modulus field is 61 wide from x = 120, the other two 31 wide from x = 150. The unit
    // labels start at x = 180.
    lineEdit_young = new QLineEdit(groupBox_4);
    lineEdit_young->setObjectName(QString::fromUtf8("lineEdit_young"));
    lineEdit_young->setGeometry(QRect(120, 80, 61, 16));
    lineEdit_young->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    lineEdit_poisson = new QLineEdit(groupBox_4);
    lineEdit_poisson->setObjectName(QString::fromUtf8("lineEdit_poisson"));
    lineEdit_poisson->setGeometry(QRect(150, 100, 31, 16));
    lineEdit_poisson->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_6 = new QLabel(groupBox_4);
    label_6->setObjectName(QString::fromUtf8("label_6"));
    label_6->setGeometry(QRect(180, 80, 41, 16));
    label_7 = new QLabel(groupBox_4);
    label_7->setObjectName(QString::fromUtf8("label_7"));
    label_7->setGeometry(QRect(10, 80, 101, 16));
    label_8 = new QLabel(groupBox_4);
    label_8->setObjectName(QString::fromUtf8("label_8"));
    label_8->setGeometry(QRect(10, 100, 91, 16));
    // Stands in the row of the label "Shell thickness" with the unit micron, which its object name
    // does not reveal. Code that reads the field relies on the name, so the name cannot be changed
    // here alone.
    lineEdit_D = new QLineEdit(groupBox_4);
    lineEdit_D->setObjectName(QString::fromUtf8("lineEdit_D"));
    lineEdit_D->setGeometry(QRect(150, 120, 31, 16));
    lineEdit_D->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_13 = new QLabel(groupBox_4);
    label_13->setObjectName(QString::fromUtf8("label_13"));
    label_13->setGeometry(QRect(180, 120, 51, 16));
    label_14 = new QLabel(groupBox_4);
    label_14->setObjectName(QString::fromUtf8("label_14"));
    label_14->setGeometry(QRect(20, 120, 91, 20));
    // Placed by hand in the right part of the box, from x = 250 to 561, clear of the material
    // fields and their units, which end at x = 231. Its page controls have coordinates relative to
    // the page, so the whole block can be moved with this one line.
    tabWidget_2 = new QTabWidget(groupBox_4);
    tabWidget_2->setObjectName(QString::fromUtf8("tabWidget_2"));
    tabWidget_2->setGeometry(QRect(250, 10, 311, 161));

    // The page is created without a parent; addTab further down hands it to the tab widget, which
    // then owns it. Until that call the page and its fields are outside the window's widget tree.
    tab_6 = new QWidget();
    tab_6->setObjectName(QString::fromUtf8("tab_6"));
    // Each of the rows at y = 30, 60 and 90 belongs to one scalar field: label, combo box and
    // gamma field side by side. The row ties a gamma to its combo box, so all three widgets have
    // to be moved together.
    lineEdit_gamma1 = new QLineEdit(tab_6);
    lineEdit_gamma1->setObjectName(QString::fromUtf8("lineEdit_gamma1"));
    lineEdit_gamma1->setGeometry(QRect(140, 30, 41, 22));
    lineEdit_gamma1->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_3 = new QLabel(tab_6);
    label_3->setObjectName(QString::fromUtf8("label_3"));
    label_3->setGeometry(QRect(0, 60, 31, 16));
    lineEdit_gamma2 = new QLineEdit(tab_6);
    lineEdit_gamma2->setObjectName(QString::fromUtf8("lineEdit_gamma2"));
    lineEdit_gamma2->setGeometry(QRect(140, 60, 41, 22));
    lineEdit_gamma2->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // The SF combo boxes of both folds get no items from setupUi or retranslateUi. Until they are
    // filled they have no current entry and currentIndex() is -1, which code reading them at
    // start-up has to expect.
    comboBox_sf1 = new QComboBox(tab_6);
    comboBox_sf1->setObjectName(QString::fromUtf8("comboBox_sf1"));
    comboBox_sf1->setGeometry(QRect(32, 30, 101, 22));
    label_2 = new QLabel(tab_6);
    label_2->setObjectName(QString::fromUtf8("label_2"));
    label_2->setGeometry(QRect(0, 30, 31, 16));
    label_18 = new QLabel(tab_6);
    label_18->setObjectName(QString::fromUtf8("label_18"));
    label_18->setGeometry(QRect(90, 0, 91, 31));
    comboBox_sf2 = new QComboBox(tab_6);
    comboBox_sf2->setObjectName(QString::fromUtf8("comboBox_sf2"));
    comboBox_sf2->setGeometry(QRect(32, 60, 101, 22));
    label_4 = new QLabel(tab_6);
    label_4->setObjectName(QString::fromUtf8("label_4"));
    label_4->setGeometry(QRect(0, 90, 31, 16));
    lineEdit_gamma3 = new QLineEdit(tab_6);
    lineEdit_gamma3->setObjectName(QString::fromUtf8("lineEdit_gamma3"));
    lineEdit_gamma3->setGeometry(QRect(140, 90, 41, 22));
    lineEdit_gamma3->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // Belongs to the label "Max. field cutoff", which ends at x = 181 just left of it, and not to
    // the rows of scalar fields below.
    lineEdit_mp_cutoff = new QLineEdit(tab_6);
    lineEdit_mp_cutoff->setObjectName(QString::fromUtf8("lineEdit_mp_cutoff"));
    lineEdit_mp_cutoff->setGeometry(QRect(190, 5, 41, 22));
    lineEdit_mp_cutoff->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    comboBox_sf3 = new QComboBox(tab_6);
    comboBox_sf3->setObjectName(QString::fromUtf8("comboBox_sf3"));
    comboBox_sf3->setGeometry(QRect(32, 90, 101, 22));
    // Checked and disabled: the fold is shown as active and the user cannot switch it off from the
    // form. The check mark can still be read, and changed by code.
    checkBox_fold1active = new QCheckBox(tab_6);
    checkBox_fold1active->setObjectName(QString::fromUtf8("checkBox_fold1active"));
    checkBox_fold1active->setEnabled(false);
    checkBox_fold1active->setGeometry(QRect(10, 4, 61, 20));
    checkBox_fold1active->setChecked(true);
    // The right-hand part of the page is read downwards, not sideways: a label with its field
    // below it. The stiffness label starts at y = 30 and its field at 60, the curvature label at
    // 80 and its field at 110.
    lineEdit_stiff_fac = new QLineEdit(tab_6);
    lineEdit_stiff_fac->setObjectName(QString::fromUtf8("lineEdit_stiff_fac"));
    lineEdit_stiff_fac->setGeometry(QRect(210, 60, 31, 16));
    lineEdit_stiff_fac->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_9 = new QLabel(tab_6);
    label_9->setObjectName(QString::fromUtf8("label_9"));
    label_9->setGeometry(QRect(200, 30, 81, 31));
    label_10 = new QLabel(tab_6);
    label_10->setObjectName(QString::fromUtf8("label_10"));
    label_10->setGeometry(QRect(200, 80, 101, 31));
    label_11 = new QLabel(tab_6);
    label_11->setObjectName(QString::fromUtf8("label_11"));
    label_11->setGeometry(QRect(240, 110, 51, 16));
    lineEdit_active_region_curvature = new QLineEdit(tab_6);
    lineEdit_active_region_curvature->setObjectName(QString::fromUtf8("lineEdit_active_region_curvature"));
    lineEdit_active_region_curvature->setGeometry(QRect(210, 110, 31, 16));
    lineEdit_active_region_curvature->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // The tab caption is left to retranslateUi. From this call on the page's fields can be reached
    // from centralWidget, which the loop over the line edits near the end needs.
    tabWidget_2->addTab(tab_6, QString());

    // The page for fold 2 repeats the rectangles of the fold 1 page one for one, so a change of
    // layout has to be made twice. The final _2 in a name marks fold 2, while a digit before it
    // counts the scalar field: lineEdit_gamma2 is SF 2 of fold 1, lineEdit_gamma2_2 is SF 2 of
    // fold 2, and lineEdit_gamma1_2 is SF 1 of fold 2.
    tab_7 = new QWidget();
    tab_7->setObjectName(QString::fromUtf8("tab_7"));
    lineEdit_gamma2_2 = new QLineEdit(tab_7);
    lineEdit_gamma2_2->setObjectName(QString::fromUtf8("lineEdit_gamma2_2"));
    lineEdit_gamma2_2->setGeometry(QRect(140, 60, 41, 22));
    lineEdit_gamma2_2->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    comboBox_sf1_2 = new QComboBox(tab_7);
    comboBox_sf1_2->setObjectName(QString::fromUtf8("comboBox_sf1_2"));
    comboBox_sf1_2->setGeometry(QRect(32, 30, 101, 22));
    lineEdit_gamma1_2 = new QLineEdit(tab_7);
    lineEdit_gamma1_2->setObjectName(QString::fromUtf8("lineEdit_gamma1_2"));
    lineEdit_gamma1_2->setGeometry(QRect(140, 30, 41, 22));
    lineEdit_gamma1_2->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_50 = new QLabel(tab_7);
    label_50->setObjectName(QString::fromUtf8("label_50"));
    label_50->setGeometry(QRect(90, 0, 91, 31));
    comboBox_sf2_2 = new QComboBox(tab_7);
    comboBox_sf2_2->setObjectName(QString::fromUtf8("comboBox_sf2_2"));
    comboBox_sf2_2->setGeometry(QRect(32, 60, 101, 22));
    lineEdit_gamma3_2 = new QLineEdit(tab_7);
    lineEdit_gamma3_2->setObjectName(QString::fromUtf8("lineEdit_gamma3_2"));
    lineEdit_gamma3_2->setGeometry(QRect(140, 90, 41, 22));
    lineEdit_gamma3_2->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // In spite of the "fold1" in its name this is the Active box of fold 2; the page it sits on
    // and the suffix decide.
    checkBox_fold1active_2 = new QCheckBox(tab_7);
    checkBox_fold1active_2->setObjectName(QString::fromUtf8("checkBox_fold1active_2"));
    checkBox_fold1active_2->setEnabled(false);
    checkBox_fold1active_2->setGeometry(QRect(10, 4, 61, 20));
    checkBox_fold1active_2->setChecked(true);
    lineEdit_mp_cutoff_2 = new QLineEdit(tab_7);
    lineEdit_mp_cutoff_2->setObjectName(QString::fromUtf8("lineEdit_mp_cutoff_2"));
    lineEdit_mp_cutoff_2->setGeometry(QRect(190, 5, 41, 22));
    lineEdit_mp_cutoff_2->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    comboBox_sf3_2 = new QComboBox(tab_7);
    comboBox_sf3_2->setObjectName(QString::fromUtf8("comboBox_sf3_2"));
    comboBox_sf3_2->setGeometry(QRect(32, 90, 101, 22));
    // The label numbers do not follow the rows: label_52 stands at y = 30 for SF 1, label_51 at y
    // = 60 for SF 2 and label_53 at y = 90 for SF 3.
    label_51 = new QLabel(tab_7);
    label_51->setObjectName(QString::fromUtf8("label_51"));
    label_51->setGeometry(QRect(0, 60, 31, 16));
    label_52 = new QLabel(tab_7);
    label_52->setObjectName(QString::fromUtf8("label_52"));
    label_52->setGeometry(QRect(0, 30, 31, 16));
    label_53 = new QLabel(tab_7);
    label_53->setObjectName(QString::fromUtf8("label_53"));
    label_53->setGeometry(QRect(0, 90, 31, 16));
    lineEdit_stiff_fac_2 = new QLineEdit(tab_7);
    lineEdit_stiff_fac_2->setObjectName(QString::fromUtf8("lineEdit_stiff_fac_2"));
    lineEdit_stiff_fac_2->setGeometry(QRect(210, 60, 31, 16));
    lineEdit_stiff_fac_2->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_54 = new QLabel(tab_7);
    label_54->setObjectName(QString::fromUtf8("label_54"));
    label_54->setGeometry(QRect(200, 30, 81, 31));
    label_55 = new QLabel(tab_7);
    label_55->setObjectName(QString::fromUtf8("label_55"));
    label_55->setGeometry(QRect(200, 80, 101, 31));
    label_56 = new QLabel(tab_7);
    label_56->setObjectName(QString::fromUtf8("label_56"));
    label_56->setGeometry(QRect(240, 110, 51, 16));
    // Same place and role as on the fold 1 page, but with its own starting text: 10 here against
    // 20 there.
    lineEdit_active_region_curvature_2 = new QLineEdit(tab_7);
    lineEdit_active_region_curvature_2->setObjectName(QString::fromUtf8("lineEdit_active_region_curvature_2"));
    lineEdit_active_region_curvature_2->setGeometry(QRect(210, 110, 31, 16));
    lineEdit_active_region_curvature_2->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // Becomes the tab with index 1, since indices follow the addTab calls. setCurrentIndex(0) at
    // the end of setupUi therefore opens the fold 1 page.
    tabWidget_2->addTab(tab_7, QString());

    verticalLayout_2->addWidget(groupBox_4);

    // Optimizer pages: ISRES, SBPLX, COBYLA, PSO, MMC.
    tabWidget = new QTabWidget(groupBox);
    tabWidget->setObjectName(QString::fromUtf8("tabWidget"));
    QSizePolicy sizePolicy1(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sizePolicy1.setHorizontalStretch(0);
    sizePolicy1.setVerticalStretch(0);
    sizePolicy1.setHeightForWidth(tabWidget->sizePolicy().hasHeightForWidth());
    tabWidget->setSizePolicy(sizePolicy1);
    // The strip is pinned to a height of 100. The controls on the five pages end at y = 60 at the
    // latest, which leaves about 40 pixels for the tab bar and the frame; a further row of fields
    // would not fit.
    tabWidget->setMinimumSize(QSize(0, 100));
    tabWidget->setMaximumSize(QSize(16777215, 100));

    // The names of the pages do not match their positions: tab_5 is ISRES at index 0, tab_4 is
    // SBPLX at 1, tab_3 is COBYLA at 2, tab is PSO at 3 and tab_2 is MMC at 4. Use the pointer or
    // the caption to find a page, not the number in the name.
    tab_5 = new QWidget();
    tab_5->setObjectName(QString::fromUtf8("tab_5"));
    // On the optimizer pages a field's name joins the method and the parameter, so fields with
    // equal captions on different pages stay distinct. They are separate widgets: a limit typed on
    // this page does not appear on the others.
    lineEdit_ISRES_max_fun = new QLineEdit(tab_5);
    lineEdit_ISRES_max_fun->setObjectName(QString::fromUtf8("lineEdit_ISRES_max_fun"));
    lineEdit_ISRES_max_fun->setGeometry(QRect(100, 10, 51, 20));
    lineEdit_ISRES_max_fun->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_42 = new QLabel(tab_5);
    label_42->setObjectName(QString::fromUtf8("label_42"));
    label_42->setGeometry(QRect(10, 10, 91, 20));
    lineEdit_ISRES_Lmax_fit = new QLineEdit(tab_5);
    lineEdit_ISRES_Lmax_fit->setObjectName(QString::fromUtf8("lineEdit_ISRES_Lmax_fit"));
    lineEdit_ISRES_Lmax_fit->setGeometry(QRect(110, 40, 31, 20));
    lineEdit_ISRES_Lmax_fit->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // Start is disabled on the ISRES, COBYLA, PSO and MMC pages and left enabled on the SBPLX
    // page. Neither method here enables it again, so from a fresh form SBPLX is the one method
    // that can be started.
    pushButton_start_ISRES = new QPushButton(tab_5);
    pushButton_start_ISRES->setObjectName(QString::fromUtf8("pushButton_start_ISRES"));
    pushButton_start_ISRES->setEnabled(false);
    pushButton_start_ISRES->setGeometry(QRect(420, 0, 51, 28));
    label_43 = new QLabel(tab_5);
    label_43->setObjectName(QString::fromUtf8("label_43"));
    label_43->setGeometry(QRect(40, 40, 51, 20));
    // Start and Stop have the same two rectangles on all five pages, at y = 0 and 30 from x = 420,
    // so they stay in place when the user changes the tab. Stop is not disabled on any page.
    pushButton_stop_ISRES = new QPushButton(tab_5);
    pushButton_stop_ISRES->setObjectName(QString::fromUtf8("pushButton_stop_ISRES"));
    pushButton_stop_ISRES->setGeometry(QRect(420, 30, 51, 28));
    lineEdit_ISRES_pop = new QLineEdit(tab_5);
    lineEdit_ISRES_pop->setObjectName(QString::fromUtf8("lineEdit_ISRES_pop"));
    lineEdit_ISRES_pop->setGeometry(QRect(250, 10, 31, 20));
    lineEdit_ISRES_pop->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_44 = new QLabel(tab_5);
    label_44->setObjectName(QString::fromUtf8("label_44"));
    label_44->setGeometry(QRect(160, 10, 91, 20));
    // A tolerance for the volume condition. ISRES in NLopt accepts nonlinear constraints directly,
    // so a page for it can ask for a tolerance where the SBPLX page asks for penalties.
    lineEdit_ISRES_vtol = new QLineEdit(tab_5);
    lineEdit_ISRES_vtol->setObjectName(QString::fromUtf8("lineEdit_ISRES_vtol"));
    lineEdit_ISRES_vtol->setGeometry(QRect(250, 40, 41, 20));
    lineEdit_ISRES_vtol->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_45 = new QLabel(tab_5);
    label_45->setObjectName(QString::fromUtf8("label_45"));
    label_45->setGeometry(QRect(210, 40, 41, 20));
    // The lower and upper bound fields stand one above the other, at y = 10 and 30. Each is 20
    // high, so they touch without covering one another; a taller field would overlap its
    // neighbour.
    lineEdit_ISRES_lb = new QLineEdit(tab_5);
    lineEdit_ISRES_lb->setObjectName(QString::fromUtf8("lineEdit_ISRES_lb"));
    lineEdit_ISRES_lb->setGeometry(QRect(350, 10, 31, 20));
    lineEdit_ISRES_lb->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    lineEdit_ISRES_ub = new QLineEdit(tab_5);
    lineEdit_ISRES_ub->setObjectName(QString::fromUtf8("lineEdit_ISRES_ub"));
    lineEdit_ISRES_ub->setGeometry(QRect(350, 30, 31, 20));
    lineEdit_ISRES_ub->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_46 = new QLabel(tab_5);
    label_46->setObjectName(QString::fromUtf8("label_46"));
    label_46->setGeometry(QRect(310, 10, 41, 20));
    label_47 = new QLabel(tab_5);
    label_47->setObjectName(QString::fromUtf8("label_47"));
    label_47->setGeometry(QRect(310, 30, 41, 20));
    // First of the five addTab calls and so index 0. The next page, SBPLX, gets index 1, the
    // number passed to setCurrentIndex at the end.
    tabWidget->addTab(tab_5, QString());

    tab_4 = new QWidget();
    tab_4->setObjectName(QString::fromUtf8("tab_4"));
    // Created before Start on this page, so the Tab key reaches Stop first here. On the other four
    // pages Start comes first.
    pushButton_stop_SBPLX = new QPushButton(tab_4);
    pushButton_stop_SBPLX->setObjectName(QString::fromUtf8("pushButton_stop_SBPLX"));
    pushButton_stop_SBPLX->setGeometry(QRect(420, 30, 51, 28));
    // Has no setEnabled(false), unlike the Start buttons of the other pages. It is therefore
    // usable as soon as the form appears, on the page that is opened at start.
    pushButton_start_SBPLX = new QPushButton(tab_4);
    pushButton_start_SBPLX->setObjectName(QString::fromUtf8("pushButton_start_SBPLX"));
    pushButton_start_SBPLX->setGeometry(QRect(420, 0, 51, 28));
    label_37 = new QLabel(tab_4);
    label_37->setObjectName(QString::fromUtf8("label_37"));
    label_37->setGeometry(QRect(250, 30, 61, 20));
    label_38 = new QLabel(tab_4);
    label_38->setObjectName(QString::fromUtf8("label_38"));
    label_38->setGeometry(QRect(160, 40, 41, 20));
    label_39 = new QLabel(tab_4);
    label_39->setObjectName(QString::fromUtf8("label_39"));
    label_39->setGeometry(QRect(10, 10, 91, 20));
    label_40 = new QLabel(tab_4);
    label_40->setObjectName(QString::fromUtf8("label_40"));
    label_40->setGeometry(QRect(260, 10, 51, 20));
    // SBPLX in NLopt takes bounds but no nonlinear constraints, so conditions on volume and
    // intersection can reach it just as penalty terms in the objective. This field holds the
    // intersection weight and the one above it, at y = 10, the volume weight.
    lineEdit_SBPLX_gamma_inter = new QLineEdit(tab_4);
    lineEdit_SBPLX_gamma_inter->setObjectName(QString::fromUtf8("lineEdit_SBPLX_gamma_inter"));
    lineEdit_SBPLX_gamma_inter->setGeometry(QRect(310, 30, 41, 20));
    lineEdit_SBPLX_gamma_inter->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // The starting step of the search, beside the caption "Init dx". The COBYLA page has a field
    // of the same kind in the same rectangle.
    lineEdit_SBPLX_dx = new QLineEdit(tab_4);
    lineEdit_SBPLX_dx->setObjectName(QString::fromUtf8("lineEdit_SBPLX_dx"));
    lineEdit_SBPLX_dx->setGeometry(QRect(200, 40, 41, 20));
    lineEdit_SBPLX_dx->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    lineEdit_SBPLX_gamma_v = new QLineEdit(tab_4);
    lineEdit_SBPLX_gamma_v->setObjectName(QString::fromUtf8("lineEdit_SBPLX_gamma_v"));
    lineEdit_SBPLX_gamma_v->setGeometry(QRect(310, 10, 41, 20));
    lineEdit_SBPLX_gamma_v->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // The degree up to which the shape is fitted, which can be lower than the degree of the
    // surface. The "L max fit" field appears on all five pages with a different object name on
    // each.
    lineEdit_SBPLX_Lmax_fit = new QLineEdit(tab_4);
    lineEdit_SBPLX_Lmax_fit->setObjectName(QString::fromUtf8("lineEdit_SBPLX_Lmax_fit"));
    lineEdit_SBPLX_Lmax_fit->setGeometry(QRect(110, 40, 31, 20));
    lineEdit_SBPLX_Lmax_fit->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    lineEdit_SBPLX_max_fun = new QLineEdit(tab_4);
    lineEdit_SBPLX_max_fun->setObjectName(QString::fromUtf8("lineEdit_SBPLX_max_fun"));
    lineEdit_SBPLX_max_fun->setGeometry(QRect(110, 10, 51, 20));
    lineEdit_SBPLX_max_fun->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_41 = new QLabel(tab_4);
    label_41->setObjectName(QString::fromUtf8("label_41"));
    label_41->setGeometry(QRect(40, 40, 51, 20));
    tabWidget->addTab(tab_4, QString());

    tab_3 = new QWidget();
    tab_3->setObjectName(QString::fromUtf8("tab_3"));
    // Disabled like the ISRES button, while its Stop button and the fields of the page stay
    // usable.
    pushButton_start_COBYLA = new QPushButton(tab_3);
    pushButton_start_COBYLA->setObjectName(QString::fromUtf8("pushButton_start_COBYLA"));
    pushButton_start_COBYLA->setEnabled(false);
    pushButton_start_COBYLA->setGeometry(QRect(420, 0, 51, 28));
    label_32 = new QLabel(tab_3);
    label_32->setObjectName(QString::fromUtf8("label_32"));
    label_32->setGeometry(QRect(40, 40, 51, 20));
    lineEdit_COBYLA_Lmax_fit = new QLineEdit(tab_3);
    lineEdit_COBYLA_Lmax_fit->setObjectName(QString::fromUtf8("lineEdit_COBYLA_Lmax_fit"));
    lineEdit_COBYLA_Lmax_fit->setGeometry(QRect(110, 40, 31, 20));
    lineEdit_COBYLA_Lmax_fit->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    pushButton_stop_COBYLA = new QPushButton(tab_3);
    pushButton_stop_COBYLA->setObjectName(QString::fromUtf8("pushButton_stop_COBYLA"));
    pushButton_stop_COBYLA->setGeometry(QRect(420, 30, 51, 28));
    label_33 = new QLabel(tab_3);
    label_33->setObjectName(QString::fromUtf8("label_33"));
    label_33->setGeometry(QRect(10, 10, 91, 20));
    lineEdit_COBYLA_max_fun = new QLineEdit(tab_3);
    lineEdit_COBYLA_max_fun->setObjectName(QString::fromUtf8("lineEdit_COBYLA_max_fun"));
    lineEdit_COBYLA_max_fun->setGeometry(QRect(100, 10, 51, 20));
    lineEdit_COBYLA_max_fun->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // The two numbers in this column concern the search variables: the tolerance at which they
    // count as settled is above, and the initial step is below at y = 40. They must not be
    // exchanged when the layout is changed.
    lineEdit_COBYLA_xtol = new QLineEdit(tab_3);
    lineEdit_COBYLA_xtol->setObjectName(QString::fromUtf8("lineEdit_COBYLA_xtol"));
    lineEdit_COBYLA_xtol->setGeometry(QRect(200, 10, 41, 20));
    lineEdit_COBYLA_xtol->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_34 = new QLabel(tab_3);
    label_34->setObjectName(QString::fromUtf8("label_34"));
    label_34->setGeometry(QRect(170, 10, 41, 20));
    lineEdit_COBYLA_dx = new QLineEdit(tab_3);
    lineEdit_COBYLA_dx->setObjectName(QString::fromUtf8("lineEdit_COBYLA_dx"));
    lineEdit_COBYLA_dx->setGeometry(QRect(200, 40, 41, 20));
    lineEdit_COBYLA_dx->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_35 = new QLabel(tab_3);
    label_35->setObjectName(QString::fromUtf8("label_35"));
    label_35->setGeometry(QRect(160, 40, 41, 20));
    // COBYLA in NLopt handles nonlinear constraints itself, so this page asks for a volume
    // tolerance as the ISRES page does, and has no penalty field.
    lineEdit_COBYLA_vtol = new QLineEdit(tab_3);
    lineEdit_COBYLA_vtol->setObjectName(QString::fromUtf8("lineEdit_COBYLA_vtol"));
    lineEdit_COBYLA_vtol->setGeometry(QRect(300, 10, 41, 20));
    lineEdit_COBYLA_vtol->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_36 = new QLabel(tab_3);
    label_36->setObjectName(QString::fromUtf8("label_36"));
    label_36->setGeometry(QRect(260, 10, 41, 20));
    tabWidget->addTab(tab_3, QString());

    tab = new QWidget();
    tab->setObjectName(QString::fromUtf8("tab"));
    // This page packs its fields into three rows at y = 0, 20 and 40, where the NLopt pages use
    // wider steps. With fields up to 20 high there is no gap between the rows.
    lineEdit_PSO_maxiter = new QLineEdit(tab);
    lineEdit_PSO_maxiter->setObjectName(QString::fromUtf8("lineEdit_PSO_maxiter"));
    lineEdit_PSO_maxiter->setGeometry(QRect(140, 0, 41, 20));
    lineEdit_PSO_maxiter->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_23 = new QLabel(tab);
    label_23->setObjectName(QString::fromUtf8("label_23"));
    label_23->setGeometry(QRect(10, 0, 141, 20));
    label_24 = new QLabel(tab);
    label_24->setObjectName(QString::fromUtf8("label_24"));
    label_24->setGeometry(QRect(10, 20, 151, 20));
    // The caption beside this field reads "Vol. constraint penalty", so the number is offered to
    // the user as a weight although the object name suggests a tolerance. The two behave in
    // opposite ways: a larger penalty is stricter, a larger tolerance looser. The MMC page has the
    // same pairing.
    lineEdit_PSO_TolCon = new QLineEdit(tab);
    lineEdit_PSO_TolCon->setObjectName(QString::fromUtf8("lineEdit_PSO_TolCon"));
    lineEdit_PSO_TolCon->setGeometry(QRect(140, 20, 41, 16));
    lineEdit_PSO_TolCon->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_25 = new QLabel(tab);
    label_25->setObjectName(QString::fromUtf8("label_25"));
    label_25->setGeometry(QRect(10, 40, 41, 20));
    label_26 = new QLabel(tab);
    label_26->setObjectName(QString::fromUtf8("label_26"));
    label_26->setGeometry(QRect(100, 40, 51, 20));
    lineEdit_PSO_Lmax_fit = new QLineEdit(tab);
    lineEdit_PSO_Lmax_fit->setObjectName(QString::fromUtf8("lineEdit_PSO_Lmax_fit"));
    lineEdit_PSO_Lmax_fit->setGeometry(QRect(150, 40, 31, 20));
    lineEdit_PSO_Lmax_fit->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // The same rectangle as on the pages before, and disabled in the same way.
    pushButton_start_PSO = new QPushButton(tab);
    pushButton_start_PSO->setObjectName(QString::fromUtf8("pushButton_start_PSO"));
    pushButton_start_PSO->setEnabled(false);
    pushButton_start_PSO->setGeometry(QRect(420, 0, 51, 28));
    lineEdit_PSO_sigma = new QLineEdit(tab);
    lineEdit_PSO_sigma->setObjectName(QString::fromUtf8("lineEdit_PSO_sigma"));
    lineEdit_PSO_sigma->setGeometry(QRect(50, 40, 31, 20));
    lineEdit_PSO_sigma->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    pushButton_stop_PSO = new QPushButton(tab);
    pushButton_stop_PSO->setObjectName(QString::fromUtf8("pushButton_stop_PSO"));
    pushButton_stop_PSO->setGeometry(QRect(420, 30, 51, 28));
    label_27 = new QLabel(tab);
    label_27->setObjectName(QString::fromUtf8("label_27"));
    label_27->setGeometry(QRect(190, 0, 91, 20));
    lineEdit_PSO_pop_size = new QLineEdit(tab);
    lineEdit_PSO_pop_size->setObjectName(QString::fromUtf8("lineEdit_PSO_pop_size"));
    lineEdit_PSO_pop_size->setGeometry(QRect(280, 0, 31, 20));
    lineEdit_PSO_pop_size->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_28 = new QLabel(tab);
    label_28->setObjectName(QString::fromUtf8("label_28"));
    label_28->setGeometry(QRect(200, 20, 81, 20));
    lineEdit_PSO_max_velocity = new QLineEdit(tab);
    lineEdit_PSO_max_velocity->setObjectName(QString::fromUtf8("lineEdit_PSO_max_velocity"));
    lineEdit_PSO_max_velocity->setGeometry(QRect(280, 20, 41, 20));
    lineEdit_PSO_max_velocity->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    // Stands in the row of the caption "Inertia weight". The fields ending in c1 and c2 stand
    // beside "cognition" and "social" at y = 0 and 20; these captions are the key to the short
    // names.
    lineEdit_PSO_w = new QLineEdit(tab);
    lineEdit_PSO_w->setObjectName(QString::fromUtf8("lineEdit_PSO_w"));
    lineEdit_PSO_w->setGeometry(QRect(280, 40, 41, 20));
    lineEdit_PSO_w->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_29 = new QLabel(tab);
    label_29->setObjectName(QString::fromUtf8("label_29"));
    label_29->setGeometry(QRect(190, 40, 81, 20));
    lineEdit_PSO_c1 = new QLineEdit(tab);
    lineEdit_PSO_c1->setObjectName(QString::fromUtf8("lineEdit_PSO_c1"));
    lineEdit_PSO_c1->setGeometry(QRect(380, 0, 21, 20));
    lineEdit_PSO_c1->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_30 = new QLabel(tab);
    label_30->setObjectName(QString::fromUtf8("label_30"));
    label_30->setGeometry(QRect(320, 0, 51, 20));
    label_31 = new QLabel(tab);
    label_31->setObjectName(QString::fromUtf8("label_31"));
    label_31->setGeometry(QRect(340, 20, 41, 20));
    lineEdit_PSO_c2 = new QLineEdit(tab);
    lineEdit_PSO_c2->setObjectName(QString::fromUtf8("lineEdit_PSO_c2"));
    lineEdit_PSO_c2->setGeometry(QRect(380, 20, 21, 20));
    lineEdit_PSO_c2->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    tabWidget->addTab(tab, QString());

    tab_2 = new QWidget();
    tab_2->setObjectName(QString::fromUtf8("tab_2"));
    // Two rows hold the whole page, at y = 10 and 30. The label and field names are numbered
    // independently of the order on the screen, so label_15 and label_17 caption the left column
    // while label_19 and label_20 caption the right one.
    label_15 = new QLabel(tab_2);
    label_15->setObjectName(QString::fromUtf8("label_15"));
    label_15->setGeometry(QRect(0, 10, 141, 20));
    label_20 = new QLabel(tab_2);
    label_20->setObjectName(QString::fromUtf8("label_20"));
    label_20->setGeometry(QRect(290, 10, 41, 20));
    label_19 = new QLabel(tab_2);
    label_19->setObjectName(QString::fromUtf8("label_19"));
    label_19->setGeometry(QRect(270, 30, 51, 20));
    lineEdit_MMC_Lmax_fit = new QLineEdit(tab_2);
    lineEdit_MMC_Lmax_fit->setObjectName(QString::fromUtf8("lineEdit_MMC_Lmax_fit"));
    lineEdit_MMC_Lmax_fit->setGeometry(QRect(330, 30, 31, 20));
    lineEdit_MMC_Lmax_fit->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    lineEdit_MMC_maxiter = new QLineEdit(tab_2);
    lineEdit_MMC_maxiter->setObjectName(QString::fromUtf8("lineEdit_MMC_maxiter"));
    lineEdit_MMC_maxiter->setGeometry(QRect(150, 10, 41, 20));
    lineEdit_MMC_maxiter->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    label_17 = new QLabel(tab_2);
    label_17->setObjectName(QString::fromUtf8("label_17"));
    label_17->setGeometry(QRect(0, 30, 151, 20));
    // The Start and Stop buttons of the MMC page carry no method suffix, unlike those of the other
    // four. A slot named on_pushButton_start_clicked would therefore bind to MMC alone, not to
    // Start buttons in general.
    pushButton_start = new QPushButton(tab_2);
    pushButton_start->setObjectName(QString::fromUtf8("pushButton_start"));
    pushButton_start->setEnabled(false);
    pushButton_start->setGeometry(QRect(420, 0, 51, 28));
    lineEdit_MMC_TolCon = new QLineEdit(tab_2);
    lineEdit_MMC_TolCon->setObjectName(QString::fromUtf8("lineEdit_MMC_TolCon"));
    lineEdit_MMC_TolCon->setGeometry(QRect(150, 30, 41, 16));
    lineEdit_MMC_TolCon->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    lineEdit_MMC_sigma = new QLineEdit(tab_2);
    lineEdit_MMC_sigma->setObjectName(QString::fromUtf8("lineEdit_MMC_sigma"));
    lineEdit_MMC_sigma->setGeometry(QRect(330, 10, 31, 20));
    lineEdit_MMC_sigma->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    lineEdit_MMC_T = new QLineEdit(tab_2);
    lineEdit_MMC_T->setObjectName(QString::fromUtf8("lineEdit_MMC_T"));
    lineEdit_MMC_T->setGeometry(QRect(220, 10, 51, 20));
    lineEdit_MMC_T->setAlignment(Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter);
    pushButton_stop = new QPushButton(tab_2);
    pushButton_stop->setObjectName(QString::fromUtf8("pushButton_stop"));
    pushButton_stop->setGeometry(QRect(420, 30, 51, 28));
    label_22 = new QLabel(tab_2);
    label_22->setObjectName(QString::fromUtf8("label_22"));
    label_22->setGeometry(QRect(210, 10, 16, 20));
    // Last addTab call of the strip. A page inserted before this point shifts the indices after
    // it, and the fixed index passed to setCurrentIndex would have to be looked at again.
    tabWidget->addTab(tab_2, QString());

    verticalLayout_2->addWidget(tabWidget);

    // Report box: the only section that takes extra height.
    groupBox_5 = new QGroupBox(groupBox);
    groupBox_5->setObjectName(QString::fromUtf8("groupBox_5"));
    // Preferred in height, like its siblings may be, but without a maximum. The sections above are
    // capped at 200, 170 and 100, so height gained by enlarging the window ends up here.
    QSizePolicy sizePolicy2(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sizePolicy2.setHorizontalStretch(0);
    sizePolicy2.setVerticalStretch(0);
    sizePolicy2.setHeightForWidth(groupBox_5->sizePolicy().hasHeightForWidth());
    groupBox_5->setSizePolicy(sizePolicy2);
    verticalLayout_3 = new QVBoxLayout(groupBox_5);
    verticalLayout_3->setSpacing(6);
    verticalLayout_3->setContentsMargins(11, 11, 11, 11);
    verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));
    pushButton_status = new QPushButton(groupBox_5);
    pushButton_status->setObjectName(QString::fromUtf8("pushButton_status"));
    // Fixed in height, so the two buttons keep their natural size and the text area below them
    // takes what is left of the report box.
    QSizePolicy sizePolicy3(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sizePolicy3.setHorizontalStretch(0);
    sizePolicy3.setVerticalStretch(0);
    sizePolicy3.setHeightForWidth(pushButton_status->sizePolicy().hasHeightForWidth());
    pushButton_status->setSizePolicy(sizePolicy3);

    verticalLayout_3->addWidget(pushButton_status);

    pushButton_clear = new QPushButton(groupBox_5);
    pushButton_clear->setObjectName(QString::fromUtf8("pushButton_clear"));
    // The policy object is reused from the Status button and still carries that widget's
    // height-for-width flag, so the flag is refreshed from the Clear button before the policy is
    // applied.
    sizePolicy3.setHeightForWidth(pushButton_clear->sizePolicy().hasHeightForWidth());
    pushButton_clear->setSizePolicy(sizePolicy3);

    verticalLayout_3->addWidget(pushButton_clear);

    textBrowser_report = new QTextBrowser(groupBox_5);
    textBrowser_report->setObjectName(QString::fromUtf8("textBrowser_report"));
    // Reuses the policy made for the optimizer tabs, Preferred in both directions. Editing
    // sizePolicy1 for one of the two widgets would change the other as well.
    sizePolicy1.setHeightForWidth(textBrowser_report->sizePolicy().hasHeightForWidth());
    textBrowser_report->setSizePolicy(sizePolicy1);
    // TextBrowserInteraction already includes the other three flags, so the value equals that one
    // flag. Text can be selected with the mouse and copied, and links can be followed, but nothing
    // can be typed into the report.
    textBrowser_report->setTextInteractionFlags(Qt::LinksAccessibleByKeyboard|Qt::LinksAccessibleByMouse|Qt::TextBrowserInteraction|Qt::TextSelectableByMouse);

    verticalLayout_3->addWidget(textBrowser_report);

    verticalLayout_2->addWidget(groupBox_5);

    // The numbers are row, column, row span and column span: the panel fills column 1 over both
    // rows. The view box is added later with column 0, which puts it on the left although it is
    // created second.
    gridLayout->addWidget(groupBox, 0, 1, 2, 1);

    // View box: the 3-D scene above the energy plot.
    groupBox_2 = new QGroupBox(centralWidget);
    groupBox_2->setObjectName(QString::fromUtf8("groupBox_2"));
    verticalLayout = new QVBoxLayout(groupBox_2);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
    // The widget brings its own render window. The window's constructor adds its renderer to that
    // render window, so this object has to exist by the time setupUi returns.
    vtkWidget1 = new QVTKOpenGLNativeWidget(groupBox_2);
    vtkWidget1->setObjectName(QString::fromUtf8("vtkWidget1"));
    // MinimumExpanding treats the size hint as a lower bound and asks for any space beyond it.
    // Both VTK widgets use it, so they share extra height between them and take extra width from
    // the fixed panel.
    QSizePolicy sizePolicy4(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    sizePolicy4.setHorizontalStretch(0);
    sizePolicy4.setVerticalStretch(0);
    sizePolicy4.setHeightForWidth(vtkWidget1->sizePolicy().hasHeightForWidth());
    vtkWidget1->setSizePolicy(sizePolicy4);
    // With the plot's minimum of 100, the gap of 6 and two margins of 11, this makes 500 + 100 + 6
    // + 22 = 628 pixels the least height of the column before frames. The window's starting height
    // of 783 leaves room for the bars around it.
    vtkWidget1->setMinimumSize(QSize(571, 500));
    vtkWidget1->setCursor(QCursor(Qt::CrossCursor));
    // Without tracking, Qt delivers mouse moves just while a button is held down. With it the VTK
    // interactor also hears of moves with no button pressed.
    vtkWidget1->setMouseTracking(true);

    verticalLayout->addWidget(vtkWidget1);

    // The energy plot goes here. The constructor hands both the render window and the interactor
    // of this widget to energy_plot_view, so the widget cannot be replaced without repeating that
    // hand-over.
    vtkWidget2 = new QVTKOpenGLNativeWidget(groupBox_2);
    vtkWidget2->setObjectName(QString::fromUtf8("vtkWidget2"));
    sizePolicy4.setHeightForWidth(vtkWidget2->sizePolicy().hasHeightForWidth());
    vtkWidget2->setSizePolicy(sizePolicy4);
    // The same minimum width as the scene above, so neither widget widens the column beyond what
    // the other needs.
    vtkWidget2->setMinimumSize(QSize(571, 100));
    vtkWidget2->setCursor(QCursor(Qt::CrossCursor));
    vtkWidget2->setMouseTracking(true);

    verticalLayout->addWidget(vtkWidget2);

    gridLayout->addWidget(groupBox_2, 0, 0, 2, 1);

    // A file manager's drag carries the path as text too; a line edit would
    // take it as typing (and later parse it as a parameter), so drops on the
    // fields go on to the window's own handlers like drops anywhere else.
    for (QLineEdit *field : centralWidget->findChildren<QLineEdit *>())
        field->setAcceptDrops(false);

    // The main window takes ownership and lets the central widget fill the area between its bars.
    // The widget tree below it is complete at this point, so the loop just above has reached the
    // fields on every tab page; a line edit created after that loop would keep its own drop
    // handling.
    PlicoraClass->setCentralWidget(centralWidget);
    menuBar = new QMenuBar(PlicoraClass);
    menuBar->setObjectName(QString::fromUtf8("menuBar"));
    // A starting value: once the bar is installed, the main window's own layout sets its position
    // and width.
    menuBar->setGeometry(QRect(0, 0, 1224, 26));
    menuFile = new QMenu(menuBar);
    menuFile->setObjectName(QString::fromUtf8("menuFile"));
    PlicoraClass->setMenuBar(menuBar);
    // No action is added to the toolbar here, so it appears empty. Its object name matters all the
    // same, because QMainWindow::saveState and restoreState recognise toolbars by name.
    mainToolBar = new QToolBar(PlicoraClass);
    mainToolBar->setObjectName(QString::fromUtf8("mainToolBar"));
    PlicoraClass->addToolBar(Qt::TopToolBarArea, mainToolBar);
    statusBar = new QStatusBar(PlicoraClass);
    statusBar->setObjectName(QString::fromUtf8("statusBar"));
    PlicoraClass->setStatusBar(statusBar);

    // A menu enters the bar through its own action. The caption is set on the menu in
    // retranslateUi, and the action passes it on to the bar.
    menuBar->addAction(menuFile->menuAction());
    // The entries appear in the order of these calls, which differs from the order in which the
    // actions were created: saving the shape comes before the OBJ export. The separator keeps the
    // exit entry apart from the file commands.
    menuFile->addAction(actionOpen_session);
    menuFile->addAction(actionSave_session);
    menuFile->addAction(actionSave_shp3);
    menuFile->addAction(actionExport_obj);
    menuFile->addSeparator();
    menuFile->addAction(actionExit_application);

    // Has to come after all widgets exist, because it writes through their pointers, and after the
    // addTab calls, because it finds the tabs by page. It has to come before the slots are bound,
    // so that filling the fields with their starting texts does not run a slot as if the user had
    // typed.
    retranslateUi(PlicoraClass);

    // Indices follow the addTab calls: 0 here is Fold 1, and 1 in the next line is SBPLX, the page
    // whose Start button is enabled. Adding a page in front of either changes what the numbers
    // select.
    tabWidget_2->setCurrentIndex(0);
    tabWidget->setCurrentIndex(1);

    // Check states and current tabs are final before this, so binding the
    // slots here means building the form never runs one.
    QMetaObject::connectSlotsByName(PlicoraClass);
} // setupUi

// Writes texts into widgets that must already exist, so setupUi calls it near its end. A further
// call, for instance after a change of language, also puts the starting numbers back over whatever
// the user has typed, and by then the slots are bound and can react. Check marks and the current
// tabs are not touched.
void Ui_PlicoraClass::retranslateUi(QMainWindow *PlicoraClass)
{
    // The first argument is the translation context and the second the text used as the key. Both
    // must match the translation file exactly, so correcting a caption here detaches its existing
    // translations. With no matching translation the text itself is returned.
    PlicoraClass->setWindowTitle(QCoreApplication::translate("PlicoraClass", "KORVEL v1.0", nullptr));
    actionOpen_session->setText(QCoreApplication::translate("PlicoraClass", "Open session ...", nullptr));
    actionSave_session->setText(QCoreApplication::translate("PlicoraClass", "Save session ...", nullptr));
    actionExit_application->setText(QCoreApplication::translate("PlicoraClass", "Exit application", nullptr));
    actionExport_obj->setText(QCoreApplication::translate("PlicoraClass", "Export OBJ ...", nullptr));
    actionSave_shp3->setText(QCoreApplication::translate("PlicoraClass", "Save shp3", nullptr));
    groupBox->setTitle(QString());
    groupBox_3->setTitle(QCoreApplication::translate("PlicoraClass", "Shell geometry, visualization and constraints", nullptr));
    label->setText(QCoreApplication::translate("PlicoraClass", "L max mid-plane", nullptr));
    pushButton_load_undeformed->setText(QCoreApplication::translate("PlicoraClass", "Load undeformed surface ...", nullptr));
    pushButton_reset_view->setText(QCoreApplication::translate("PlicoraClass", "Reset view", nullptr));
    pushButton_mid_plane->setText(QCoreApplication::translate("PlicoraClass", "Mid-plane", nullptr));
    pushButton_section->setText(QCoreApplication::translate("PlicoraClass", "Section", nullptr));
    pushButton_axis_toggle->setText(QCoreApplication::translate("PlicoraClass", "Axis ", nullptr));
    // The angle on the three rotation buttons is pi/2, a quarter turn, so four presses of the same
    // button should amount to a full turn.
    pushButton_rot_z->setText(QCoreApplication::translate("PlicoraClass", "Rotate z pi/2", nullptr));
    pushButton_rot_y->setText(QCoreApplication::translate("PlicoraClass", "Rotate y pi/2", nullptr));
    pushButton_rot_x->setText(QCoreApplication::translate("PlicoraClass", "Rotate x pi/2", nullptr));
    // The line break is part of the key a translation has to match. The label is 31 pixels high
    // for its two lines and does not wrap by itself, so a translated text needs its own break.
    label_16->setText(QCoreApplication::translate("PlicoraClass", "Constraining surface\n"
"separation", nullptr));
    // In microns, by the unit label beside the field. The default separation is ten times the
    // default shell thickness of 0.5.
    lineEdit_VMscale->setText(QCoreApplication::translate("PlicoraClass", "5.0", nullptr));
    pushButton_cube_axis_toggle->setText(QCoreApplication::translate("PlicoraClass", "Ruler", nullptr));
    label_12->setText(QCoreApplication::translate("PlicoraClass", "L max for scalar fields", nullptr));
#if QT_CONFIG(tooltip)
    // The guard is for Qt builds configured without the tooltip feature, in which setToolTip does
    // not exist. The visible text of the field is set outside the guard, so it does not depend on
    // that choice.
    lineEdit_gLmax->setToolTip(QCoreApplication::translate("PlicoraClass", "L max for the scalar field representation", nullptr));
#endif // QT_CONFIG(tooltip)
    // At degree 70 a scalar field has 71 x 71 = 5041 coefficients, against 1369 per coordinate for
    // the mid-plane at degree 36. The cost of a higher degree therefore grows with its square. The
    // constructor takes its own value from edition.glmax and does not read this text.
    lineEdit_gLmax->setText(QCoreApplication::translate("PlicoraClass", "70", nullptr));
    pushButton_curvature->setText(QCoreApplication::translate("PlicoraClass", "curvature", nullptr));
    pushButton_constraint_surface->setText(QCoreApplication::translate("PlicoraClass", "Constrnt Surf", nullptr));
    label_21->setText(QCoreApplication::translate("PlicoraClass", "micron", nullptr));
    checkBox_vm->setText(QCoreApplication::translate("PlicoraClass", "VM", nullptr));
    checkBox_inner->setText(QCoreApplication::translate("PlicoraClass", "inner", nullptr));
    checkBox_outer->setText(QCoreApplication::translate("PlicoraClass", "outer", nullptr));
#if QT_CONFIG(tooltip)
    checkBox_HiRes->setToolTip(QCoreApplication::translate("PlicoraClass", "Check to show higher resolution mesh updated during optimization.", nullptr));
#endif // QT_CONFIG(tooltip)
    checkBox_HiRes->setText(QCoreApplication::translate("PlicoraClass", "HiRes plot", nullptr));
    pushButton_load_starting->setText(QCoreApplication::translate("PlicoraClass", "Load starting surface ...", nullptr));
#if QT_CONFIG(tooltip)
    lineEdit_opt_plot_frequency->setToolTip(QCoreApplication::translate("PlicoraClass", "Frequency of plot updates during optimization (in function calls)", nullptr));
#endif // QT_CONFIG(tooltip)
    // A smaller number redraws more often: at 20, a run of 10000 function calls gives about 500
    // plot updates.
    lineEdit_opt_plot_frequency->setText(QCoreApplication::translate("PlicoraClass", "20", nullptr));
    label_48->setText(QCoreApplication::translate("PlicoraClass", "Opt. plot", nullptr));
    // Degree 36 means 37 x 37 = 1369 coefficients per coordinate and 4107 for x, y and z together.
    // The shell is built from edition.lmax, not from this text, so an edition with another degree
    // needs this field to be set as well.
    lineEdit_Lmax->setText(QCoreApplication::translate("PlicoraClass", "36", nullptr));
    // The same holds for this number: the constructor passes edition.gdim to the shell and leaves
    // the text as it is.
    lineEdit_gdim->setText(QCoreApplication::translate("PlicoraClass", "60", nullptr));
    label_49->setText(QCoreApplication::translate("PlicoraClass", "Gaussian base grid", nullptr));
#if QT_CONFIG(tooltip)
    // The mirror plane is the y-z plane, so a point at (3, 5, 7) has its counterpart at (-3, 5,
    // 7). A shape symmetric about another plane has to be turned first, for which the rotation
    // buttons offer quarter turns.
    checkBox_symmetry->setToolTip(QCoreApplication::translate("PlicoraClass", "<html><head/><body><p>Suitable for all mirror symmetric morphologies. Mirror plane must be the one passing through x = 0 and orthogonal to the x-axis. Positive y-axis must point to the posterior of the animal. Positive z-axis points towards the ventral side.</p></body></html>", nullptr));
#endif // QT_CONFIG(tooltip)
    checkBox_symmetry->setText(QCoreApplication::translate("PlicoraClass", "force y-z symm.", nullptr));
    pushButton_active_region_view->setText(QCoreApplication::translate("PlicoraClass", "Active region", nullptr));
    pushButton_set_undef->setText(QCoreApplication::translate("PlicoraClass", "Set as undef.", nullptr));
#if QT_CONFIG(tooltip)
    checkBox_C_o_model->setToolTip(QCoreApplication::translate("PlicoraClass", "<html><head/><body><p>Check to use undeformed surface to determine preferred curvature during simulation.</p></body></html>", nullptr));
#endif // QT_CONFIG(tooltip)
    checkBox_C_o_model->setText(QCoreApplication::translate("PlicoraClass", "use undef. C_o", nullptr));
#if QT_CONFIG(tooltip)
    checkBox_symmetry_vfi->setToolTip(QCoreApplication::translate("PlicoraClass", "<html><head/><body><p>For fruit-fly VFI quantification only.</p></body></html>", nullptr));
#endif // QT_CONFIG(tooltip)
    checkBox_symmetry_vfi->setText(QCoreApplication::translate("PlicoraClass", "use VFI prior", nullptr));

    groupBox_4->setTitle(QCoreApplication::translate("PlicoraClass", "Tissue properties", nullptr));
    label_5->setText(QCoreApplication::translate("PlicoraClass", "Material", nullptr));
    // The item is inserted here, not in setupUi, so it is rebuilt with the
    // texts.
    comboBox_material_model->clear();
    // The position in the list is the item's index, so a second material should be appended and
    // not put in front, or index 0 would change its meaning. Inserting into the cleared box makes
    // index 0 current again.
    comboBox_material_model->insertItems(0, QStringList()
     << QCoreApplication::translate("PlicoraClass", "Generalized neo-Hookean", nullptr)
    );
    // In pascal, by the unit label. The stiffness factors on the fold pages are described as
    // multiples of this modulus.
    lineEdit_young->setText(QCoreApplication::translate("PlicoraClass", "100", nullptr));
#if QT_CONFIG(tooltip)
    lineEdit_poisson->setToolTip(QCoreApplication::translate("PlicoraClass", "Poisson's ratio of water is 0.5", nullptr));
#endif // QT_CONFIG(tooltip)
    // For an isotropic material the bulk modulus is E / (3 (1 - 2v)). The defaults give 100 / (3 x
    // 0.1), about 333 pascal, and the value grows without limit as the ratio approaches 0.5, the
    // figure the tooltip names for water.
    lineEdit_poisson->setText(QCoreApplication::translate("PlicoraClass", "0.45", nullptr));
    label_6->setText(QCoreApplication::translate("PlicoraClass", "Pascal", nullptr));
    label_7->setText(QCoreApplication::translate("PlicoraClass", "Young's modulus", nullptr));
    label_8->setText(QCoreApplication::translate("PlicoraClass", "  Poisson's ratio", nullptr));
    // Half a micron, by the unit label that follows. The number is in the same unit as the surface
    // separation above, so the two can be compared directly.
    lineEdit_D->setText(QCoreApplication::translate("PlicoraClass", "0.5", nullptr));
    label_13->setText(QCoreApplication::translate("PlicoraClass", "micron", nullptr));
    label_14->setText(QCoreApplication::translate("PlicoraClass", "Shell thickness", nullptr));

    // The starting weights are 1.0 for SF 1 and SF 2 and -1.0 for SF 3, so the third field enters
    // with the opposite sign. Fold 2 starts with the same three values.
    lineEdit_gamma1->setText(QCoreApplication::translate("PlicoraClass", "1.0", nullptr));
    label_3->setText(QCoreApplication::translate("PlicoraClass", "SF 2", nullptr));
    lineEdit_gamma2->setText(QCoreApplication::translate("PlicoraClass", "1.0", nullptr));
    label_2->setText(QCoreApplication::translate("PlicoraClass", "SF 1", nullptr));
    label_18->setText(QCoreApplication::translate("PlicoraClass", "Max. field cutoff", nullptr));
    label_4->setText(QCoreApplication::translate("PlicoraClass", "SF 3", nullptr));
    lineEdit_gamma3->setText(QCoreApplication::translate("PlicoraClass", "-1.0", nullptr));
    lineEdit_mp_cutoff->setText(QCoreApplication::translate("PlicoraClass", "0.33", nullptr));
    checkBox_fold1active->setText(QCoreApplication::translate("PlicoraClass", "Active", nullptr));
#if QT_CONFIG(tooltip)
    lineEdit_stiff_fac->setToolTip(QCoreApplication::translate("PlicoraClass", "<html><head/><body><p>Specifies the factor by which the mesoderm promordium is stiffer (higher Young's modulus) than the remaining tissue</p></body></html>", nullptr));
#endif // QT_CONFIG(tooltip)
    // Taken as the tooltip describes it, a factor of 20 on the default modulus of 100 gives the
    // active region 2000 pascal; a factor of 1 would make it as stiff as the rest.
    lineEdit_stiff_fac->setText(QCoreApplication::translate("PlicoraClass", "20", nullptr));
#if QT_CONFIG(tooltip)
    // The tooltip is repeated on the label so that it also appears when the pointer rests on the
    // caption. The same text stands at four places, the field and the label of both folds, and has
    // to be changed in all of them.
    label_9->setToolTip(QCoreApplication::translate("PlicoraClass", "<html><head/><body><p>Specifies the factor by which the mesoderm promordium is stiffer (higher Young's modulus) than the remaining tissue</p></body></html>", nullptr));
#endif // QT_CONFIG(tooltip)
    label_9->setText(QCoreApplication::translate("PlicoraClass", "Active region\n"
"stiffness\n"
"factor", nullptr));
    label_10->setText(QCoreApplication::translate("PlicoraClass", "Active region\n"
"target curvature", nullptr));
    label_11->setText(QCoreApplication::translate("PlicoraClass", "/micron", nullptr));
    // A curvature is the inverse of a radius, hence the unit "/micron": 20 per micron corresponds
    // to a radius of 0.05 micron, and a larger number to a tighter bend.
    lineEdit_active_region_curvature->setText(QCoreApplication::translate("PlicoraClass", "20", nullptr));
    // The tab is looked up by its page, so the caption stays with the right page if the order of
    // the addTab calls changes. For a page not in the tab widget indexOf returns -1 and setTabText
    // has no effect.
    tabWidget_2->setTabText(tabWidget_2->indexOf(tab_6), QCoreApplication::translate("PlicoraClass", "Fold 1", nullptr));

    // Fold 2 starts from the same weights and the same cutoff as fold 1. The stiffness factor and
    // the target curvature differ: both are 10 here and 20 there.
    lineEdit_gamma2_2->setText(QCoreApplication::translate("PlicoraClass", "1.0", nullptr));
    lineEdit_gamma1_2->setText(QCoreApplication::translate("PlicoraClass", "1.0", nullptr));
    label_50->setText(QCoreApplication::translate("PlicoraClass", "Max. field cutoff", nullptr));
    lineEdit_gamma3_2->setText(QCoreApplication::translate("PlicoraClass", "-1.0", nullptr));
    checkBox_fold1active_2->setText(QCoreApplication::translate("PlicoraClass", "Active", nullptr));
    lineEdit_mp_cutoff_2->setText(QCoreApplication::translate("PlicoraClass", "0.33", nullptr));
    label_51->setText(QCoreApplication::translate("PlicoraClass", "SF 2", nullptr));
    label_52->setText(QCoreApplication::translate("PlicoraClass", "SF 1", nullptr));
    label_53->setText(QCoreApplication::translate("PlicoraClass", "SF 3", nullptr));
#if QT_CONFIG(tooltip)
    lineEdit_stiff_fac_2->setToolTip(QCoreApplication::translate("PlicoraClass", "<html><head/><body><p>Specifies the factor by which the mesoderm promordium is stiffer (higher Young's modulus) than the remaining tissue</p></body></html>", nullptr));
#endif // QT_CONFIG(tooltip)
    // Half the factor of fold 1: with the default modulus of 100 this stands for 1000 pascal in
    // the active region.
    lineEdit_stiff_fac_2->setText(QCoreApplication::translate("PlicoraClass", "10", nullptr));
#if QT_CONFIG(tooltip)
    label_54->setToolTip(QCoreApplication::translate("PlicoraClass", "<html><head/><body><p>Specifies the factor by which the mesoderm promordium is stiffer (higher Young's modulus) than the remaining tissue</p></body></html>", nullptr));
#endif // QT_CONFIG(tooltip)
    label_54->setText(QCoreApplication::translate("PlicoraClass", "Active region\n"
"stiffness\n"
"factor", nullptr));
    label_55->setText(QCoreApplication::translate("PlicoraClass", "Active region\n"
"target curvature", nullptr));
    label_56->setText(QCoreApplication::translate("PlicoraClass", "/micron", nullptr));
    // 10 per micron corresponds to a radius of 0.1 micron, twice that of fold 1.
    lineEdit_active_region_curvature_2->setText(QCoreApplication::translate("PlicoraClass", "10", nullptr));
    tabWidget_2->setTabText(tabWidget_2->indexOf(tab_7), QCoreApplication::translate("PlicoraClass", "Fold 2", nullptr));

    // The limit counts evaluations of the objective, not generations. The population size decides
    // how many generations the 10000 evaluations allow; a population of 100 would give about 100.
    lineEdit_ISRES_max_fun->setText(QCoreApplication::translate("PlicoraClass", "10000", nullptr));
    label_42->setText(QCoreApplication::translate("PlicoraClass", "Max. fun evals", nullptr));
    // Degree 9 spans 10 x 10 = 100 coefficients per coordinate, about a fourteenth of the 1369 at
    // degree 36.
    lineEdit_ISRES_Lmax_fit->setText(QCoreApplication::translate("PlicoraClass", "9", nullptr));
    pushButton_start_ISRES->setText(QCoreApplication::translate("PlicoraClass", "Start", nullptr));
    label_43->setText(QCoreApplication::translate("PlicoraClass", "L max fit", nullptr));
    pushButton_stop_ISRES->setText(QCoreApplication::translate("PlicoraClass", "Stop", nullptr));
    // In NLopt a population of 0 asks the algorithm to choose its own size, so the zero does not
    // mean an empty population.
    lineEdit_ISRES_pop->setText(QCoreApplication::translate("PlicoraClass", "0", nullptr));
    label_44->setText(QCoreApplication::translate("PlicoraClass", "Init. population", nullptr));
    lineEdit_ISRES_vtol->setText(QCoreApplication::translate("PlicoraClass", "1e-6", nullptr));
    label_45->setText(QCoreApplication::translate("PlicoraClass", "Vol. tol.", nullptr));
    // The default bounds are symmetric about zero, so zero itself is allowed. When editing them
    // keep the lower one below the upper one; the form does not compare the two.
    lineEdit_ISRES_lb->setText(QCoreApplication::translate("PlicoraClass", "-0.1", nullptr));
    lineEdit_ISRES_ub->setText(QCoreApplication::translate("PlicoraClass", "0.1", nullptr));
    label_46->setText(QCoreApplication::translate("PlicoraClass", "low bd.", nullptr));
    label_47->setText(QCoreApplication::translate("PlicoraClass", "up bd.", nullptr));
    tabWidget->setTabText(tabWidget->indexOf(tab_5), QCoreApplication::translate("PlicoraClass", "ISRES (NLopt)", nullptr));

    pushButton_stop_SBPLX->setText(QCoreApplication::translate("PlicoraClass", "Stop", nullptr));
    pushButton_start_SBPLX->setText(QCoreApplication::translate("PlicoraClass", "Start", nullptr));
    label_37->setText(QCoreApplication::translate("PlicoraClass", "Inter. pen.", nullptr));
    label_38->setText(QCoreApplication::translate("PlicoraClass", "Init dx", nullptr));
    label_39->setText(QCoreApplication::translate("PlicoraClass", "Max. fun evals", nullptr));
    label_40->setText(QCoreApplication::translate("PlicoraClass", "Vol. pen.", nullptr));
    // The penalty weights are written in exponent form, so the code that reads the fields has to
    // parse that notation. The volume weight below is far smaller, at 5e-2; the two are separate
    // weights and need not be of similar size.
    lineEdit_SBPLX_gamma_inter->setText(QCoreApplication::translate("PlicoraClass", "1e24", nullptr));
    lineEdit_SBPLX_dx->setText(QCoreApplication::translate("PlicoraClass", "1e-1", nullptr));
    lineEdit_SBPLX_gamma_v->setText(QCoreApplication::translate("PlicoraClass", "5e-2", nullptr));
    // The same degree as the starting text for the mid-plane, so this page begins with a fit over
    // the full range. The other four pages start at degrees from 6 to 9.
    lineEdit_SBPLX_Lmax_fit->setText(QCoreApplication::translate("PlicoraClass", "36", nullptr));
    // Fifty times the limit on the ISRES and COBYLA pages. Spread over the 4107 coefficients of
    // three coordinates at degree 36, it still comes to about 122 evaluations for each.
    lineEdit_SBPLX_max_fun->setText(QCoreApplication::translate("PlicoraClass", "500000", nullptr));
    label_41->setText(QCoreApplication::translate("PlicoraClass", "L max fit", nullptr));
    tabWidget->setTabText(tabWidget->indexOf(tab_4), QCoreApplication::translate("PlicoraClass", "SBPLX (NLopt)", nullptr));

    pushButton_start_COBYLA->setText(QCoreApplication::translate("PlicoraClass", "Start", nullptr));
    label_32->setText(QCoreApplication::translate("PlicoraClass", "L max fit", nullptr));
    // Degree 8 gives 9 x 9 = 81 coefficients per coordinate, 243 for all three.
    lineEdit_COBYLA_Lmax_fit->setText(QCoreApplication::translate("PlicoraClass", "8", nullptr));
    pushButton_stop_COBYLA->setText(QCoreApplication::translate("PlicoraClass", "Stop", nullptr));
    label_33->setText(QCoreApplication::translate("PlicoraClass", "Max. fun evals", nullptr));
    lineEdit_COBYLA_max_fun->setText(QCoreApplication::translate("PlicoraClass", "10000", nullptr));
    // The tolerance is a thousandth of the initial step of 1e-1, so the search has room to shrink
    // its step before it counts as settled. A step below the tolerance would leave none.
    lineEdit_COBYLA_xtol->setText(QCoreApplication::translate("PlicoraClass", "1e-4", nullptr));
    label_34->setText(QCoreApplication::translate("PlicoraClass", "Xtol", nullptr));
    lineEdit_COBYLA_dx->setText(QCoreApplication::translate("PlicoraClass", "1e-1", nullptr));
    label_35->setText(QCoreApplication::translate("PlicoraClass", "Init dx", nullptr));
    lineEdit_COBYLA_vtol->setText(QCoreApplication::translate("PlicoraClass", "1e-6", nullptr));
    label_36->setText(QCoreApplication::translate("PlicoraClass", "Vol. tol.", nullptr));
    tabWidget->setTabText(tabWidget->indexOf(tab_3), QCoreApplication::translate("PlicoraClass", "COBYLA (NLopt)", nullptr));

    // This limit counts iterations, unlike the evaluation limits on the NLopt pages. If every
    // particle is evaluated once per iteration, 50 iterations of 30 particles make 1500
    // evaluations.
    lineEdit_PSO_maxiter->setText(QCoreApplication::translate("PlicoraClass", "50", nullptr));
    label_23->setText(QCoreApplication::translate("PlicoraClass", "Max. no. of iterations", nullptr));
    label_24->setText(QCoreApplication::translate("PlicoraClass", "Vol. constraint penalty", nullptr));
    lineEdit_PSO_TolCon->setText(QCoreApplication::translate("PlicoraClass", "1.0e3", nullptr));
    label_25->setText(QCoreApplication::translate("PlicoraClass", "sigma", nullptr));
    label_26->setText(QCoreApplication::translate("PlicoraClass", "L max fit", nullptr));
    // The lowest fit degree among the five pages: 7 x 7 = 49 coefficients per coordinate, 147 for
    // all three.
    lineEdit_PSO_Lmax_fit->setText(QCoreApplication::translate("PlicoraClass", "6", nullptr));
    pushButton_start_PSO->setText(QCoreApplication::translate("PlicoraClass", "Start", nullptr));
    lineEdit_PSO_sigma->setText(QCoreApplication::translate("PlicoraClass", "0.8", nullptr));
    pushButton_stop_PSO->setText(QCoreApplication::translate("PlicoraClass", "Stop", nullptr));
    label_27->setText(QCoreApplication::translate("PlicoraClass", "Population size", nullptr));
    lineEdit_PSO_pop_size->setText(QCoreApplication::translate("PlicoraClass", "30", nullptr));
    label_28->setText(QCoreApplication::translate("PlicoraClass", "Max. velocity", nullptr));
    lineEdit_PSO_max_velocity->setText(QCoreApplication::translate("PlicoraClass", "0.5", nullptr));
    // In the usual particle swarm update the inertia weight multiplies the previous velocity. At
    // 0.07 a speed of 0.5, the default maximum, contributes 0.035 to the next one.
    lineEdit_PSO_w->setText(QCoreApplication::translate("PlicoraClass", "0.07", nullptr));
    label_29->setText(QCoreApplication::translate("PlicoraClass", "Inertia weight", nullptr));
    // The cognition factor weighs the pull towards a particle's own best position, the social
    // factor the pull towards the swarm's best. Equal values of 2 favour neither.
    lineEdit_PSO_c1->setText(QCoreApplication::translate("PlicoraClass", "2", nullptr));
    label_30->setText(QCoreApplication::translate("PlicoraClass", "cognition", nullptr));
    label_31->setText(QCoreApplication::translate("PlicoraClass", "social", nullptr));
    lineEdit_PSO_c2->setText(QCoreApplication::translate("PlicoraClass", "2", nullptr));
    tabWidget->setTabText(tabWidget->indexOf(tab), QCoreApplication::translate("PlicoraClass", "PSO", nullptr));

    label_15->setText(QCoreApplication::translate("PlicoraClass", "Max. no. of iterations", nullptr));
    label_20->setText(QCoreApplication::translate("PlicoraClass", "sigma", nullptr));
    label_19->setText(QCoreApplication::translate("PlicoraClass", "L max fit", nullptr));
    // The same default degree as on the COBYLA page, 81 coefficients per coordinate. The two
    // fields are independent and do not follow each other.
    lineEdit_MMC_Lmax_fit->setText(QCoreApplication::translate("PlicoraClass", "8", nullptr));
    lineEdit_MMC_maxiter->setText(QCoreApplication::translate("PlicoraClass", "50", nullptr));
    label_17->setText(QCoreApplication::translate("PlicoraClass", "Vol. constraint penalty", nullptr));
    pushButton_start->setText(QCoreApplication::translate("PlicoraClass", "Start", nullptr));
    // Starts at the same penalty as the PSO page. The field is read as text, so "1.0e3" and "1000"
    // stand for the same number.
    lineEdit_MMC_TolCon->setText(QCoreApplication::translate("PlicoraClass", "1.0e3", nullptr));
    lineEdit_MMC_sigma->setText(QCoreApplication::translate("PlicoraClass", "0.8", nullptr));
    lineEdit_MMC_T->setText(QCoreApplication::translate("PlicoraClass", "5e3", nullptr));
    pushButton_stop->setText(QCoreApplication::translate("PlicoraClass", "Stop", nullptr));
    label_22->setText(QCoreApplication::translate("PlicoraClass", "T", nullptr));
    // The last caption of the strip. A new optimizer page needs a line like this one in addition
    // to its addTab call, or its tab stays without a caption.
    tabWidget->setTabText(tabWidget->indexOf(tab_2), QCoreApplication::translate("PlicoraClass", "MMC", nullptr));

    groupBox_5->setTitle(QString());
    pushButton_status->setText(QCoreApplication::translate("PlicoraClass", "Status", nullptr));
    pushButton_clear->setText(QCoreApplication::translate("PlicoraClass", "Clear", nullptr));
    groupBox_2->setTitle(QString());
    // Also becomes the text of the menu's entry in the menu bar, because the bar shows the menu's
    // own action.
    menuFile->setTitle(QCoreApplication::translate("PlicoraClass", "File", nullptr));
} // retranslateUi

QT_END_NAMESPACE
