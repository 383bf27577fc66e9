#pragma once

// Caption rules that read the grid's columns.
class Captions {};
