#pragma once

class QVBoxLayout;
class QWidget;

// The gallery's sections of the choice fields, rows, sheets, toggles, dashed outlines
// and the carousel, added below the others; each named "gallery_<section>".
void addGalleryChoiceSections(QVBoxLayout *page, QWidget *owner);
// Their section names, in order.
const char *const *galleryChoiceSectionNames(int *count);
