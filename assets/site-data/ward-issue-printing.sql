-- Turns on the printing of each ward medicine issue (report "Ward Item Issue") when the
-- Ward Medicine screen saves it. Load with the report designer: "Load Report", then this file.
update HospitalM set CRC = 1 where Name = 'Ward Medicine'
