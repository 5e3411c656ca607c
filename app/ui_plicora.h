// Form of the main window: the widget record and its builder, laid out the
// way uic lays out a generated form so the window can treat it as one.
#ifndef UI_PLICORA_H
#define UI_PLICORA_H

#include <QtCore/QVariant>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <QVTKOpenGLNativeWidget.h>

// Opens Qt's namespace where Qt was built with one and expands to nothing otherwise. A forward
// declaration of Ui::PlicoraClass has to stand between the same pair of macros, or it names a
// different type in such a build.
QT_BEGIN_NAMESPACE

// 179 non-owning pointers in creation order; the Qt parent tree owns the
// objects.
class Ui_PlicoraClass
{
public:
    // Binding by name goes through each object's objectName and not through the C++ member, and
    // uic keeps the two equal. Renaming an action or button here therefore means renaming its
    // object and its on_<object>_triggered or on_<object>_clicked slot too; a mismatch still
    // compiles and shows up only at run time.
    QAction *actionOpen_session;
    QAction *actionSave_session;
    QAction *actionExit_application;
    QAction *actionExport_obj;
    QAction *actionSave_shp3;
    QWidget *centralWidget;
    QGridLayout *gridLayout;
    QGroupBox *groupBox;
    QVBoxLayout *verticalLayout_2;
    QGroupBox *groupBox_3;
    QLabel *label;
    QPushButton *pushButton_load_undeformed;
    QPushButton *pushButton_reset_view;
    // Four buttons choose view_mode: section sets 0, mid_plane 1 and curvature 3, while
    // active_region_view switches between 2 and 1.
    QPushButton *pushButton_mid_plane;
    QPushButton *pushButton_section;
    QPushButton *pushButton_axis_toggle;
    // The three rot buttons turn the working shape by a quarter turn and leave the undeformed
    // reference as it is.
    QPushButton *pushButton_rot_z;
    QPushButton *pushButton_rot_y;
    QPushButton *pushButton_rot_x;
    QLabel *label_16;
    QLineEdit *lineEdit_VMscale;
    QPushButton *pushButton_cube_axis_toggle;
    QLabel *label_12;
    QLineEdit *lineEdit_gLmax;
    QPushButton *pushButton_curvature;
    QPushButton *pushButton_constraint_surface;
    QLabel *label_21;
    QCheckBox *checkBox_vm;
    QCheckBox *checkBox_inner;
    QCheckBox *checkBox_outer;
    QCheckBox *checkBox_HiRes;
    QPushButton *pushButton_load_starting;
    QLineEdit *lineEdit_opt_plot_frequency;
    QLabel *label_48;
    QLineEdit *lineEdit_Lmax;
    QLineEdit *lineEdit_gdim;
    QLabel *label_49;
    // set_lmax reads this box after a change of degree: checked, the symmetry masks are derived
    // again; unchecked, every coefficient becomes free.
    QCheckBox *checkBox_symmetry;
    QPushButton *pushButton_active_region_view;
    // Overwrites the undeformed reference with the working shape and rebuilds the constraint
    // surface.
    QPushButton *pushButton_set_undef;
    QCheckBox *checkBox_C_o_model;
    QCheckBox *checkBox_symmetry_vfi;
    QGroupBox *groupBox_4;
    QLabel *label_5;
    QComboBox *comboBox_material_model;
    QLineEdit *lineEdit_young;
    QLineEdit *lineEdit_poisson;
    QLabel *label_6;
    QLabel *label_7;
    QLabel *label_8;
    QLineEdit *lineEdit_D;
    QLabel *label_13;
    QLabel *label_14;
    QTabWidget *tabWidget_2;
    QWidget *tab_6;
    QLineEdit *lineEdit_gamma1;
    QLabel *label_3;
    QLineEdit *lineEdit_gamma2;
    // The status report adds its energy section only when sf1, sf2 and sf3 all have a current
    // index above 0. QComboBox counts entries from 0 and gives -1 for no selection, so the first
    // entry counts as nothing chosen.
    QComboBox *comboBox_sf1;
    QLabel *label_2;
    QLabel *label_18;
    QComboBox *comboBox_sf2;
    QLabel *label_4;
    QLineEdit *lineEdit_gamma3;
    QLineEdit *lineEdit_mp_cutoff;
    QComboBox *comboBox_sf3;
    QCheckBox *checkBox_fold1active;
    QLineEdit *lineEdit_stiff_fac;
    QLabel *label_9;
    QLabel *label_10;
    QLabel *label_11;
    QLineEdit *lineEdit_active_region_curvature;
    QWidget *tab_7;
    QLineEdit *lineEdit_gamma2_2;
    // The status slot does not read this box or its two _2 siblings, so a choice made only here
    // adds no energy section to the report.
    QComboBox *comboBox_sf1_2;
    QLineEdit *lineEdit_gamma1_2;
    QLabel *label_50;
    QComboBox *comboBox_sf2_2;
    QLineEdit *lineEdit_gamma3_2;
    QCheckBox *checkBox_fold1active_2;
    QLineEdit *lineEdit_mp_cutoff_2;
    QComboBox *comboBox_sf3_2;
    QLabel *label_51;
    QLabel *label_52;
    QLabel *label_53;
    QLineEdit *lineEdit_stiff_fac_2;
    QLabel *label_54;
    QLabel *label_55;
    QLabel *label_56;
    QLineEdit *lineEdit_active_region_curvature_2;
    QTabWidget *tabWidget;
    QWidget *tab_5;
    QLineEdit *lineEdit_ISRES_max_fun;
    QLabel *label_42;
    QLineEdit *lineEdit_ISRES_Lmax_fit;
    QPushButton *pushButton_start_ISRES;
    QLabel *label_43;
    QPushButton *pushButton_stop_ISRES;
    QLineEdit *lineEdit_ISRES_pop;
    QLabel *label_44;
    QLineEdit *lineEdit_ISRES_vtol;
    QLabel *label_45;
    QLineEdit *lineEdit_ISRES_lb;
    QLineEdit *lineEdit_ISRES_ub;
    QLabel *label_46;
    QLabel *label_47;
    QWidget *tab_4;
    QPushButton *pushButton_stop_SBPLX;
    QPushButton *pushButton_start_SBPLX;
    QLabel *label_37;
    QLabel *label_38;
    QLabel *label_39;
    QLabel *label_40;
    QLineEdit *lineEdit_SBPLX_gamma_inter;
    QLineEdit *lineEdit_SBPLX_dx;
    QLineEdit *lineEdit_SBPLX_gamma_v;
    QLineEdit *lineEdit_SBPLX_Lmax_fit;
    QLineEdit *lineEdit_SBPLX_max_fun;
    QLabel *label_41;
    QWidget *tab_3;
    QPushButton *pushButton_start_COBYLA;
    QLabel *label_32;
    QLineEdit *lineEdit_COBYLA_Lmax_fit;
    QPushButton *pushButton_stop_COBYLA;
    QLabel *label_33;
    QLineEdit *lineEdit_COBYLA_max_fun;
    QLineEdit *lineEdit_COBYLA_xtol;
    QLabel *label_34;
    QLineEdit *lineEdit_COBYLA_dx;
    QLabel *label_35;
    QLineEdit *lineEdit_COBYLA_vtol;
    QLabel *label_36;
    QWidget *tab;
    QLineEdit *lineEdit_PSO_maxiter;
    QLabel *label_23;
    QLabel *label_24;
    QLineEdit *lineEdit_PSO_TolCon;
    QLabel *label_25;
    QLabel *label_26;
    QLineEdit *lineEdit_PSO_Lmax_fit;
    QPushButton *pushButton_start_PSO;
    QLineEdit *lineEdit_PSO_sigma;
    QPushButton *pushButton_stop_PSO;
    QLabel *label_27;
    QLineEdit *lineEdit_PSO_pop_size;
    QLabel *label_28;
    QLineEdit *lineEdit_PSO_max_velocity;
    QLineEdit *lineEdit_PSO_w;
    QLabel *label_29;
    QLineEdit *lineEdit_PSO_c1;
    QLabel *label_30;
    QLabel *label_31;
    QLineEdit *lineEdit_PSO_c2;
    QWidget *tab_2;
    QLabel *label_15;
    QLabel *label_20;
    QLabel *label_19;
    QLineEdit *lineEdit_MMC_Lmax_fit;
    QLineEdit *lineEdit_MMC_maxiter;
    QLabel *label_17;
    // Declared among the MMC fields but without a method suffix, unlike start_ISRES, start_SBPLX,
    // start_COBYLA and start_PSO. A slot bound by name has to be on_pushButton_start_clicked, and
    // likewise for pushButton_stop.
    QPushButton *pushButton_start;
    QLineEdit *lineEdit_MMC_TolCon;
    QLineEdit *lineEdit_MMC_sigma;
    QLineEdit *lineEdit_MMC_T;
    QPushButton *pushButton_stop;
    QLabel *label_22;
    QGroupBox *groupBox_5;
    QVBoxLayout *verticalLayout_3;
    QPushButton *pushButton_status;
    QPushButton *pushButton_clear;
    // Text should reach this pane through Plicora::report. Anything inserted directly would appear
    // ahead of paragraphs still waiting in report_pending.
    QTextBrowser *textBrowser_report;
    QGroupBox *groupBox_2;
    QVBoxLayout *verticalLayout;
    // This widget class needs its defaultFormat() installed with QSurfaceFormat::setDefaultFormat
    // before the QApplication is constructed, so a program that shows the form has to do that
    // first in main.
    QVTKOpenGLNativeWidget *vtkWidget1;
    QVTKOpenGLNativeWidget *vtkWidget2;
    QMenuBar *menuBar;
    QMenu *menuFile;
    QToolBar *mainToolBar;
    QStatusBar *statusBar;

    // Builds the whole form onto the window, sets its texts and binds the
    // window's on_<object>_<signal> slots by name as the very last step.
    void setupUi(QMainWindow *PlicoraClass);
    // Kept apart from setupUi, following the uic layout, so that texts can be set again on
    // existing widgets without building them twice.
    void retranslateUi(QMainWindow *PlicoraClass);
};

namespace Ui {
    // Adds no members; it only gives the record the name Ui::PlicoraClass, so that the window can
    // hold it under that name while its own class stays outside the Ui namespace.
    class PlicoraClass: public Ui_PlicoraClass {};
} // namespace Ui

QT_END_NAMESPACE

#endif // UI_PLICORA_H
