[
  {
    "orders": [
      {"id": "7001", "date": "2027-05-07", "time_from": "545", "time_to": "605", "service_name": "Cut and finish",
       "placed_on": "2027-04-20 10:12:00", "cost": "42.00", "thumbnail": "{{base}}/uploads/images/601/cut_thumb.png"},
      {"id": "7002", "date": "2027-05-21", "time_from": "900", "time_to": "990", "service_name": "Colour refresh",
       "placed_on": "2027-04-22 16:40:00", "cost": "85.50", "thumbnail": ""}
    ]
  }
]
