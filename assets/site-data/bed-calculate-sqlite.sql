-- Bed-charge statements (QueryM "BED CALCULATE") for a database on SQLite.
-- Load with the report designer: "Load Report", then this file. Loading it again replaces
-- the statements loaded before.
--
-- The statements run after every transfer and each time an in-patient bill is processed.
-- They set the bed-days (NoofDays) and nursing-days (NNoofdays) of every stay of the
-- patients still in hospital (IPPatientD rows with Code IP). The in-patient bills charge
-- bed-days times the daily bed charge (and the other daily charge) and nursing-days times
-- the daily nursing charge, each stay's charge rounded once to the cent (halves away from
-- zero); the daily charges keep the decimals typed in the bed master.
--
-- Counting rule: a stay counts the nights from the day it begins (DOA, the admission or
-- transfer date) to the day it ends (DOD): the transfer date for a stay closed by a
-- transfer, and for the current stay the discharge date that Process IP Bill stamps just
-- before these statements run (before that, the day its row was written: today at a
-- transfer). The day of a transfer is charged in the new bed only, the day of discharge
-- is not charged, and an admission counts at least one day: a current stay that would
-- count none counts one when no stay of its admission counts any. The times of day do
-- not change the count. Nursing-days are counted as bed-days.
--
-- The first statement runs only on SQLite, so that the script stops, changing nothing,
-- when it is loaded into a database on another engine.
select sqlite_version() -- this script is for SQLite: on PostgreSQL load bed-calculate-postgresql.sql
update QueryM set Active = 'F' where Name = 'BED CALCULATE'
insert into QueryM values ('T', 'SITE', 1, 'BED CALCULATE', 'update IPPatientD set NoofDays = cast(julianday(date(DOD)) - julianday(date(DOA)) as integer) where Active = ''T'' and Code = ''IP''', 'Nights from the start to the end', 10)
insert into QueryM values ('T', 'SITE', 2, 'BED CALCULATE', 'update IPPatientD set NoofDays = 0 where Active = ''T'' and Code = ''IP'' and NoofDays < 0', 'No negative count', 20)
insert into QueryM values ('T', 'SITE', 3, 'BED CALCULATE', 'update IPPatientD set NoofDays = 1 where Active = ''T'' and Code = ''IP'' and Status = ''ADMITTED'' and NoofDays = 0 and not exists (select 1 from IPPatientD s where s.Active = ''T'' and s.RDICode = IPPatientD.RDICode and s.NoofDays > 0)', 'An admission counts at least one day', 30)
insert into QueryM values ('T', 'SITE', 4, 'BED CALCULATE', 'update IPPatientD set NNoofdays = NoofDays where Active = ''T'' and Code = ''IP''', 'Nursing days as bed-days', 40)
